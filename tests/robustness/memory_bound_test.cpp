// Headers that announce more pixels than the reader accepts are refused from
// the header alone, so a tiny file cannot make the program ask for memory.
// Shown under a hard address-space limit in a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "bmp_builder.h"
#include "child_process.h"
#include "load_picture.h"

namespace pixelvane {

namespace {

constexpr rlim_t kAddressSpace = rlim_t{256} << 20;

// A 60-byte file: the two headers and six bytes of pixel data.
std::vector<std::uint8_t> claiming(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  testbmp::BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = bits;
  layout.pixelData = {1, 2, 3, 4, 5, 6};
  layout.offBits = 54;
  return testbmp::build(layout);
}

struct Claim {
  std::string name;
  std::int32_t width, height;
  std::uint16_t bits;
};

void PrintTo(const Claim& c, std::ostream* os) { *os << c.name; }

class BoundedMemory : public ::testing::TestWithParam<Claim> {};

TEST_P(BoundedMemory, HugeClaimFailsWithinASmallAddressSpace) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP()
        << "AddressSanitizer reserves terabytes of address space for its shadow "
           "memory, so an address-space limit cannot be applied; the plain build runs this";
  }
  const Claim& c = GetParam();
  const std::vector<std::uint8_t> file = claiming(c.width, c.height, c.bits);
  ASSERT_EQ(file.size(), 60u);
  const ProgramRun result = runInChild([&file](int out) {
    const rlimit limit{kAddressSpace, kAddressSpace};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    std::istringstream in(std::string(file.begin(), file.end()));
    const LoadResult loaded = loadPicture(in);
    writeAll(out, loaded.reason);
    if (loaded.loaded()) return 1;
    return loaded.picture.width() == 1 && loaded.picture.height() == 1 ? 0 : 2;
  });
  EXPECT_TRUE(result.exitedWith(0)) << result.ending();
  EXPECT_NE(result.out.find("larger than the limit"), std::string::npos) << result.out;
}

constexpr std::int32_t kIntMax = 0x7FFFFFFF;

INSTANTIATE_TEST_SUITE_P(Claims, BoundedMemory,
                         ::testing::Values(Claim{"LargestSquare32Bit", kIntMax, kIntMax, 32},
                                           Claim{"LargestSquare1Bit", kIntMax, kIntMax, 1},
                                           Claim{"OnePixelOverTheLimit", (1 << 28) + 1, 1, 24},
                                           Claim{"OnePixelOverTheLimitTall", 1, (1 << 28) + 1, 8}),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane

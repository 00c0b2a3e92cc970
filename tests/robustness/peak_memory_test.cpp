// The peak memory of a load stays within the picture's 4 bytes a pixel and
// 64 MiB more for baseline JPEG, GIF and lossy WebP files; a progressive
// JPEG may have its coefficients on top. Measured in a child process, as the
// growth of its peak resident set over the load.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "child_process.h"
#include "load_picture.h"
#include "picture_encoders.h"

namespace pixelvane {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__clang__)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr int kSide = 2048;
constexpr std::uint64_t kPicture = std::uint64_t{4} * kSide * kSide;
constexpr std::uint64_t kBeyond = std::uint64_t{64} << 20;

long peakKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Case {
  std::string name;
  testenc::Bytes file;
  std::uint64_t allowed;  // bytes the load may add to the peak
};

TEST(PeakMemory, StaysWithinFourBytesAPixelAndSixtyFourMiB) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory counts in the peak";
  const testenc::Bytes rgb = testenc::samplePixels(kSide, kSide, 3);
  testenc::JpegPlan jpeg;
  jpeg.width = jpeg.height = kSide;
  testenc::JpegPlan progressive = jpeg;
  progressive.progressive = true;
  testenc::GifPlan gif;
  gif.width = gif.height = gif.screenWidth = gif.screenHeight = kSide;
  testenc::Bytes palette;
  for (int n = 0; n < 256; ++n) palette.insert(palette.end(), {static_cast<std::uint8_t>(n), 7, 9});
  testenc::Bytes indices(rgb.begin(), rgb.begin() + std::ptrdiff_t{kSide} * kSide);
  // The coefficients of a 4:2:0 file: 2 bytes x 64 a block, 1.5 blocks a
  // block of luma.
  const std::uint64_t coefficients = kPicture / 4 / 64 * 3 / 2 * 128;
  const Case cases[] = {
      {"BaselineJpeg", testenc::encodeJpeg(jpeg, rgb), kPicture + kBeyond},
      {"ProgressiveJpeg", testenc::encodeJpeg(progressive, rgb),
       kPicture + kBeyond + coefficients},
      {"Gif", testenc::encodeGif(gif, indices, palette), kPicture + kBeyond},
      {"LossyWebp", testenc::encodeWebp(testenc::samplePixels(kSide, kSide, 4), kSide, kSide,
                                        false, false),
       kPicture + kBeyond},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runInChild([&c](int out) {
      const std::string bytes(c.file.begin(), c.file.end());
      std::istringstream in(bytes);
      const long before = peakKiB();
      const LoadResult loaded = loadPicture(in);
      const long grown = peakKiB() - before;
      writeAll(out, std::to_string(grown));
      return loaded.code == LoadCode::Complete ? 0 : 1;
    });
    ASSERT_TRUE(run.exitedWith(0)) << c.name << ": " << run.ending();
    const std::uint64_t grownBytes = std::stoull(run.out) * 1024;
    EXPECT_LE(grownBytes, c.allowed) << c.name << ": the load added " << (grownBytes >> 20)
                                     << " MiB to the peak";
    // The picture itself is there: the measure sees the load at all.
    EXPECT_GE(grownBytes, kPicture / 2) << c.name;
  }
}

}  // namespace

}  // namespace pixelvane

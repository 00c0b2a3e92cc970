// The peak memory of loading each file of the PNG metadata table, measured
// in a child process by the kernel's own count of its resident memory: no
// more than the picture's 4 bytes a pixel and the decoder's 64 MiB, however
// much the chunks announce or inflate to.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "address_sanitizer.h"
#include "bmp_builder.h"
#include "child_process.h"
#include "load_inspection.h"
#include "load_picture.h"
#include "png_detail.h"
#include "png_metadata_files.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

class PngMetadataMemory : public ::testing::TestWithParam<testpng::MetadataFile> {};

TEST_P(PngMetadataMemory, StaysWithinThePictureAndTheDecodersMemory) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine and adds its own; the "
                    "plain build measures this";
  }
  TempDir dir;
  testbmp::writeFile(dir / "file.png", GetParam().file());
  const ProgramRun run = runInChild([&dir](int out) {
    // Peak memory from here on: writing 5 sets the peak to what is resident now.
    if (!std::ofstream("/proc/self/clear_refs").write("5", 1)) return 3;
    const long before = statusKiB("VmRSS");
    const LoadResult loaded = loadPictureFile(dir / "file.png");
    const long peak = statusKiB("VmHWM");
    std::ostringstream report;
    report << peak - before << ' ' << loaded.picture.width() * std::int64_t{loaded.picture.height()}
           << ' ' << loadCodeName(loaded.code) << ' ' << int{loaded.detail};
    writeAll(out, report.str());
    return before < 0 || peak < 0 ? 4 : 0;
  });
  ASSERT_TRUE(run.exitedWith(0)) << run.ending();
  std::istringstream report(run.out);
  long grownKiB = 0;
  std::int64_t pixels = 0;
  std::string code;
  int detail = -1;
  report >> grownKiB >> pixels >> code >> detail;
  EXPECT_EQ(code, GetParam().loads ? "Complete" : "CutShort");
  EXPECT_EQ(detail,
            GetParam().loads ? 0 : int{static_cast<std::uint8_t>(png_detail::PngCause::Truncated)});
  const std::int64_t bound = (4 * pixels + (std::int64_t{64} << 20)) / 1024;
  EXPECT_LE(grownKiB, bound) << "peak KiB above the memory before the load";
}

INSTANTIATE_TEST_SUITE_P(Files, PngMetadataMemory, ::testing::ValuesIn(testpng::metadataFiles()),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane

// A JPEG's script written as its rows are decoded, where its size leaves
// the data line's form open: the rows are read once, the form guessed and
// put right as they (or a second reading of the same file) tell, and the
// script is the whole picture's. The decoding can also start over from the
// file's first byte, and a second reading reads the file that was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "image_script.h"
#include "line_break.h"
#include "load_picture.h"
#include "picture_encoders.h"
#include "script_writer.h"
#include "streamed_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// As in the bitmaps' streamed tests: blocks of at most 66 bytes, so that
// the form is open from 5 to 8 pixels and from 88 to 200, and where a
// concat nests once or twice from 2001 pixels.
constexpr BlockLimits kSmallLimits{66, 66};

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> jpegOf(int width, int height, bool progressive) {
  testenc::JpegPlan plan;
  plan.width = width;
  plan.height = height;
  plan.progressive = progressive;
  return testenc::encodeJpeg(plan, testenc::samplePixels(width, height, plan.channels));
}

// Sizes whose form the header leaves open: one block or a concat, a concat
// nested or not, nested once or twice.
struct Size {
  int width;
  int height;
};
const Size kOpenSizes[] = {{7, 1}, {2, 3}, {10, 10}, {13, 15}, {4, 547}};

TEST(StreamedJpeg, AnOpenSizeStreamsInOnePassAsTheTwoStepsWriteIt) {
  for (const bool progressive : {false, true}) {
    for (const Size& size : kOpenSizes) {
      SCOPED_TRACE(std::string(progressive ? "progressive " : "baseline ") +
                   std::to_string(size.width) + " x " + std::to_string(size.height));
      TempDir dir;
      writeFile(dir / "art.jpg", jpegOf(size.width, size.height, progressive));
      const LoadResult whole = loadPictureFile(dir / "art.jpg");
      ASSERT_EQ(whole.code, LoadCode::Complete);
      const std::string expected = fileScript(whole.picture, kSmallLimits);
      for (const int bandRows : {1, 4, 5000}) {
        SCOPED_TRACE("bands of " + std::to_string(bandRows));
        OpenedRows opened = openPictureRows(dir / "art.jpg");
        ASSERT_TRUE(opened.rows);
        NoProgress quiet;
        // Parts of 16 pixels, which a first pass would ask a JPEG for in
        // vain: there is none.
        const std::optional<ScriptFileResult> result = writeScriptFileFromRows(
            *opened.rows, dir / "art.cfg", quiet, kSmallLimits, bandRows, 16);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->written());
        EXPECT_FALSE(result->drawAlpha);
        EXPECT_EQ(readWholeFile(dir / "art.cfg"), expected);
        fs::remove(dir / "art.cfg");
      }
    }
  }
}

// The rows decoded again after restart(): the same, whether the first
// decoding reached the end, stopped midway, or never started.
TEST(StreamedJpeg, RestartGivesTheSameRowsAgain) {
  constexpr int kWidth = 13;
  constexpr int kHeight = 40;
  TempDir dir;
  writeFile(dir / "art.jpg", jpegOf(kWidth, kHeight, true));
  const LoadResult whole = loadPictureFile(dir / "art.jpg");
  ASSERT_EQ(whole.code, LoadCode::Complete);
  const std::span<const Pixel> expected = whole.picture.pixels();
  for (const int firstRows : {0, 17, kHeight}) {
    SCOPED_TRACE("first decoding of " + std::to_string(firstRows) + " rows");
    OpenedRows opened = openPictureRows(dir / "art.jpg");
    ASSERT_TRUE(opened.rows);
    std::vector<Pixel> rows(static_cast<std::size_t>(kWidth) * kHeight);
    const std::span<Pixel> first(
        rows.data(), static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(firstRows));
    ASSERT_TRUE(opened.rows->decodeRows(first));
    ASSERT_TRUE(opened.rows->restart());
    std::vector<Pixel> again(rows.size());
    ASSERT_TRUE(opened.rows->decodeRows(again));
    EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin(), expected.end()));
    // And once more after the whole picture.
    ASSERT_TRUE(opened.rows->restart());
    const LoadResult read = opened.rows->readWhole();
    ASSERT_EQ(read.code, LoadCode::Complete);
    EXPECT_EQ(read.picture.pixels().size(), expected.size());
    EXPECT_TRUE(std::equal(read.picture.pixels().begin(), read.picture.pixels().end(),
                           expected.begin(), expected.end()));
  }
}

// A second reading (reopen()) reads the file that was opened, even after
// another file took its name, from its first byte and beside the first
// reading, and can start over as the first can.
TEST(StreamedJpeg, AReopenedReadingGivesTheSameRowsBesideTheFirst) {
  constexpr int kWidth = 21;
  constexpr int kHeight = 30;
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    TempDir dir;
    writeFile(dir / "art.jpg", jpegOf(kWidth, kHeight, progressive));
    const LoadResult whole = loadPictureFile(dir / "art.jpg");
    ASSERT_EQ(whole.code, LoadCode::Complete);
    const std::span<const Pixel> expected = whole.picture.pixels();
    OpenedRows opened = openPictureRows(dir / "art.jpg");
    ASSERT_TRUE(opened.rows);
    EXPECT_TRUE(opened.rows->decodesFast());
    const std::size_t half = static_cast<std::size_t>(kWidth) * (kHeight / 2);
    std::vector<Pixel> first(expected.size());
    ASSERT_TRUE(opened.rows->decodeRows(std::span<Pixel>(first.data(), half)));
    // Where the system lets an open file go (not Windows, which keeps it).
    std::error_code kept;
    fs::remove(dir / "art.jpg", kept);
    if (!kept) writeFile(dir / "art.jpg", jpegOf(kHeight, kWidth, progressive));
    const std::unique_ptr<RowSource> again = opened.rows->reopen();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), kWidth);
    EXPECT_EQ(again->height(), kHeight);
    std::vector<Pixel> second(expected.size());
    ASSERT_TRUE(again->decodeRows(std::span<Pixel>(second.data(), half)));
    ASSERT_TRUE(opened.rows->decodeRows(std::span<Pixel>(first).subspan(half)));
    ASSERT_TRUE(again->decodeRows(std::span<Pixel>(second).subspan(half)));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin(), expected.end()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), expected.begin(), expected.end()));
    ASSERT_TRUE(again->restart());
    const LoadResult read = again->readWhole();
    ASSERT_EQ(read.code, LoadCode::Complete);
    EXPECT_TRUE(std::equal(read.picture.pixels().begin(), read.picture.pixels().end(),
                           expected.begin(), expected.end()));
  }
}

}  // namespace

}  // namespace pixelvane

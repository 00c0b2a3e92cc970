#include "conversion_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "credit_line.h"
#include "image_script.h"
#include "load_picture.h"
#include "reference_script.h"
#include "script_writer.h"

namespace pixelvane {

namespace {

Picture load(const std::vector<std::uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  LoadResult result = loadPicture(in);
  EXPECT_EQ(result.code, LoadCode::Complete);
  return std::move(result.picture);
}

std::vector<std::vector<ReferencePixel>> rowsOf(const Picture& picture) {
  std::vector<std::vector<ReferencePixel>> rows;
  for (int y = 0; y < picture.height(); ++y) {
    auto& row = rows.emplace_back();
    for (int x = 0; x < picture.width(); ++x) {
      const Pixel p = picture.pixel(x, y);
      row.push_back({p.red, p.green, p.blue, p.alpha});
    }
  }
  return rows;
}

// Progress that nobody watches.
class SilentProgress final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override {}
};

// The whole script as the converter streams it, through a buffer of the
// given size.
std::string streamedScript(const Picture& picture, std::size_t bufferSize) {
  std::string file;
  BufferedWriter script(
      [&file](const char* data, std::size_t size) {
        file.append(data, size);
        return true;
      },
      bufferSize);
  SilentProgress progress;
  writeImageScript(picture, script, progress, "\n");
  script.flush();
  return file;
}

TEST(ConversionPass, TopRowFirstLeftToRight) {
  // 3 x 2: the top row is red, green, blue; the bottom row grey levels.
  const Picture picture = load(testbmp::encode({{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}},
                                                {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}},
                                               24));
  EXPECT_EQ(streamedScript(picture, 1 << 16),
            creditLine +
                "\nimgwidth = 3\n"
                "imgdata = [  255 0 0 0 0 255 0 0 0 0 255 0 1 1 1 0 2 2 2 0 3 3 3 0 ]");
}


TEST(ScanTotal, IsTheLengthOfTheGroupsForEveryValue) {
  for (const int width : {256, 301}) {
    std::vector<std::vector<testbmp::Rgba>> rows(2);
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>(x);
      rows[0].push_back(
          {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 7), v});
      rows[1].push_back(
          {static_cast<std::uint8_t>(v * 3), v, v, static_cast<std::uint8_t>(255 - v)});
    }
    const Picture picture = load(testbmp::encode(rows, 32));
    const std::string reference = referenceScript(rowsOf(picture));
    EXPECT_EQ(scanPicture(picture).groupBytes,
              reference.size() - reference.find("imgdata = [ ") - 12 - 2)
        << "width " << width;
  }
}

TEST(PictureHasAlpha, AnyNonZeroAlphaSetsIt) {
  const auto picture = [](std::uint8_t lastAlpha) {
    return load(
        testbmp::encode({{{9, 9, 9, 0}, {9, 9, 9, 0}}, {{9, 9, 9, 0}, {9, 9, 9, lastAlpha}}}, 32));
  };
  EXPECT_FALSE(pictureHasAlpha(picture(0)));
  EXPECT_TRUE(pictureHasAlpha(picture(1)));
  EXPECT_TRUE(pictureHasAlpha(picture(255)));
}

}  // namespace

}  // namespace pixelvane

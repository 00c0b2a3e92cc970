// The preview PNG, decoded again by the program's own PNG reader: the
// script's values, with alpha when the script has the alpha line and opaque
// without it; its name beside the script; a failed write leaves no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "load_inspection.h"
#include "load_picture.h"
#include "noise_picture.h"
#include "preview_file.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PreviewValues : public ::testing::TestWithParam<bool> {};

TEST_P(PreviewValues, DecodeToTheScriptsValues) {
  const bool drawAlpha = GetParam();
  TempDir dir;
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{300, 7}}) {
    const Picture picture =
        noisePicture(width, height, static_cast<unsigned>(width * 31 + height), drawAlpha);
    ASSERT_EQ(picture.anyAlpha(), drawAlpha);
    const auto target = dir.path() / "art.preview.png";
    const PreviewFileResult result = writePreviewFile(picture, target);
    ASSERT_TRUE(result.written()) << result.failure->reason;
    const std::vector<unsigned char> bytes = fileBytes(target);
    ASSERT_GT(bytes.size(), 26u);
    // IHDR's colour type: 6 is RGBA, 2 is RGB, which is opaque.
    EXPECT_EQ(bytes[25], drawAlpha ? 6 : 2);
    const LoadResult loaded = loadPictureFile(target);
    ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
    ASSERT_EQ(loaded.picture.width(), width);
    ASSERT_EQ(loaded.picture.height(), height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Without the alpha line the PNG has no alpha channel, which the
        // reader reads as Alpha 0, as the picture has it.
        ASSERT_EQ(pixelOf(loaded.picture, x, y), pixelOf(picture, x, y)) << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Alpha, PreviewValues, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "WithAlpha" : "Opaque"; });

TEST(PreviewName, StandsBesideTheScript) {
  EXPECT_EQ(previewNameFor("castle.cfg"), std::filesystem::path("castle.preview.png"));
  EXPECT_EQ(previewNameFor("small/castle.cfg"), std::filesystem::path("small/castle.preview.png"));
  EXPECT_EQ(previewNameFor("castle.v2.cfg"), std::filesystem::path("castle.v2.preview.png"));
  EXPECT_EQ(previewNameFor("castle"), std::filesystem::path("castle.preview.png"));
}

TEST(PreviewFailure, AMissingFolderGivesAReasonAndNoFile) {
  TempDir dir;
  const auto target = dir.path() / "missing" / "art.preview.png";
  const PreviewFileResult result = writePreviewFile(noisePicture(2, 2, 1, true), target);
  ASSERT_FALSE(result.written());
  EXPECT_NE(result.failure->reason, "");
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(PreviewFailure, AnExistingFileIsReplacedWhole) {
  TempDir dir;
  const auto target = dir.path() / "art.preview.png";
  std::ofstream(target) << "old";
  ASSERT_TRUE(writePreviewFile(noisePicture(3, 2, 2, false), target).written());
  EXPECT_EQ(loadPictureFile(target).code, LoadCode::Complete);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace

}  // namespace pixelvane

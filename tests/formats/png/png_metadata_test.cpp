// Ancillary chunks never cost the picture: every file of the table gives
// the values of the same picture without them, by every way a file is fed,
// or is refused as cut when a chunk announces more than the file holds.
#include <gtest/gtest.h>

#include "load_inspection.h"
#include "picture_loading.h"
#include "png_detail.h"
#include "png_metadata_files.h"

namespace pixelvane {

namespace {

using namespace load_test;

class PngMetadata : public ::testing::TestWithParam<testpng::MetadataFile> {};

TEST_P(PngMetadata, GivesThePictureOrIsRefusedAsCut) {
  const LoadResult plain = loadBytes(testpng::plainPicture());
  ASSERT_EQ(plain.code, LoadCode::Complete) << plain.reason;
  ASSERT_EQ(pixelOf(plain.picture, 1, 0), rgba(40, 50, 60, 128));
  ASSERT_EQ(pixelOf(plain.picture, 0, 1), rgba(70, 80, 90, 255));

  const testpng::Bytes file = GetParam().file();
  for (const Feed feed : kFeeds) {
    SCOPED_TRACE(nameOf(feed));
    const LoadResult loaded = loadVia(feed, file);
    if (GetParam().loads) {
      ASSERT_EQ(loaded.code, LoadCode::Complete) << loaded.reason;
      EXPECT_EQ(loaded.reason, "");
      EXPECT_EQ(pictureOf(loaded.picture), pictureOf(plain.picture));
    } else {
      EXPECT_EQ(png_detail::pngCodeOf(loaded), png_detail::PngCause::Truncated);
      EXPECT_EQ(loaded.reason, "file ends before the end of the PNG data (its IEND chunk)");
      EXPECT_EQ(pictureOf(loaded.picture), blankPicture(1, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PngMetadata, ::testing::ValuesIn(testpng::metadataFiles()),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace

}  // namespace pixelvane

// The Exif reader finds the orientation in either byte order, and anything
// it cannot read, at any length, means upright: never a failure.
#include "exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture_encoders.h"

namespace pixelvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Orientation read(const Bytes& payload) { return exifOrientation(payload); }

TEST(ExifOrientation, IsReadInEitherByteOrder) {
  for (int value = 1; value <= 8; ++value) {
    for (const bool big : {false, true}) {
      EXPECT_EQ(read(testenc::exifBlock(value, big)), static_cast<Orientation>(value))
          << value << (big ? " big-endian" : " little-endian");
    }
  }
}

TEST(ExifOrientation, AnythingCutShortIsUpright) {
  const Bytes whole = testenc::exifBlock(6, true);
  for (std::size_t length = 0; length < whole.size() - 4; ++length) {
    EXPECT_EQ(read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))),
              Orientation::Upright)
        << length;
  }
}

// The byte offsets in the block made by exifBlock(): the TIFF header starts
// at 6; the orientation entry at 6 + 8 + 2 + 12.
constexpr std::size_t kTiff = 6;
constexpr std::size_t kEntry = kTiff + 8 + 2 + 12;

TEST(ExifOrientation, BrokenBlocksAreUpright) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"NotExif", 0, 'e'},
      {"UnknownByteOrder", kTiff, 'X'},
      {"NotTiff", kTiff + 3, 43},
      {"IfdPastTheEnd", kTiff + 7, 0x7F},
      {"NotAShort", kEntry + 3, 4},
      {"TwoValues", kEntry + 7, 2},
      {"ValueZero", kEntry + 9, 0},
      {"ValueNine", kEntry + 9, 9},
  };
  for (const Case& c : cases) {
    Bytes block = testenc::exifBlock(6, true);
    block[c.at] = c.value;
    EXPECT_EQ(read(block), Orientation::Upright) << c.name;
  }
  // An entry count past the block's end reads the entries there are.
  Bytes many = testenc::exifBlock(8, true);
  many[kTiff + 8] = 0xFF;
  EXPECT_EQ(read(many), Orientation::TurnedLeft);
}

TEST(ExifOrientation, SidesSwapForTheTurnedOnes) {
  for (int value = 1; value <= 8; ++value) {
    EXPECT_EQ(swapsSides(static_cast<Orientation>(value)), value >= 5) << value;
  }
}

}  // namespace
}  // namespace pixelvane

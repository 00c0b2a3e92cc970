// The size a picture is scaled to, and the bounds the command line gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "picture_size.h"

namespace pixelvane {

// GoogleTest finds PrintTo through the namespace of its argument, so both printers stand in
// pixelvane itself; inside the unnamed namespace below they would not be found.
void PrintTo(const PictureSize& size, std::ostream* os) {
  *os << size.width << " x " << size.height;
}

// A free side prints as 0: the bound read from "64x" shows as 64x0, a text the parser itself
// refuses.
void PrintTo(const SizeBound& bound, std::ostream* os) {
  *os << bound.width << "x" << bound.height;
}

namespace {

// A 0 in the bound leaves that side free.
struct FitCase {
  const char* what;
  PictureSize picture;
  SizeBound bound;
  PictureSize expected;
};

TEST(FittedSize, KeepsTheAspectRatioRoundsAndNeverEnlarges) {
  // The tighter side sets the scale and the other is rounded: 1920 to 64 divides by 30, so 1080
  // becomes 36. A height of 335 at a tenth is 33.5 and gives 34, while 4000 x 3 at width 64 would
  // leave 0.048 rows and is raised to 1.
  const FitCase cases[] = {
      {"the width is the tighter bound", {1920, 1080}, {64, 64}, {64, 36}},
      {"the height is the tighter bound", {1080, 1920}, {64, 64}, {36, 64}},
      {"both bounds met exactly", {200, 100}, {20, 10}, {20, 10}},
      {"a square into a wide box", {1000, 1000}, {300, 100}, {100, 100}},
      {"rounds down below a half", {1000, 333}, {100, 0}, {100, 33}},
      {"rounds a half up", {1000, 335}, {100, 0}, {100, 34}},
      {"rounds up above a half", {1000, 337}, {100, 0}, {100, 34}},
      {"width bound only", {640, 480}, {64, 0}, {64, 48}},
      {"height bound only", {640, 480}, {0, 48}, {64, 48}},
      {"a one-side bound the picture meets", {640, 480}, {640, 0}, {640, 480}},
      {"already small", {32, 16}, {64, 64}, {32, 16}},
      {"already small on the bounded side", {32, 4000}, {64, 0}, {32, 4000}},
      {"exactly the bound", {64, 36}, {64, 36}, {64, 36}},
      {"only the height is too large", {50, 200}, {64, 100}, {25, 100}},
      {"a 1 x N picture keeps its one column", {1, 1000}, {64, 64}, {1, 64}},
      {"an N x 1 picture keeps its one row", {1000, 1}, {64, 64}, {64, 1}},
      {"a thin picture gets at least one pixel", {4000, 3}, {64, 64}, {64, 1}},
      {"a thin picture in a one-side bound", {3, 4000}, {0, 10}, {1, 10}},
      {"a bound of one pixel", {1920, 1080}, {1, 1}, {1, 1}},
      {"the largest sides", {268435456, 1}, {2147483647, 2147483647}, {268435456, 1}},
      {"large sides shrink without overflow", {268435456, 1}, {2, 0}, {2, 1}},
      {"a huge bound against a huge picture", {16384, 16384}, {2147483647, 16383}, {16383, 16383}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fittedSize(c.picture.width, c.picture.height, c.bound), c.expected) << c.what;
  }
}

// A side left out is read as 0, and leading zeros are plain decimal, so "08" is 8.
TEST(ParseSizeBound, ReadsBothSidesOrOne) {
  const struct {
    const char* text;
    SizeBound expected;
  } cases[] = {
      {"64x36", {64, 36}},
      {"64X36", {64, 36}},
      {"64x", {64, 0}},
      {"x64", {0, 64}},
      {"1x1", {1, 1}},
      {"007x08", {7, 8}},
      {"2147483647x1", {2147483647, 1}},
  };
  for (const auto& c : cases) {
    const auto bound = parseSizeBound(c.text);
    // ASSERT ends the test here, since reading an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(bound.has_value()) << c.text;
    EXPECT_EQ(*bound, c.expected) << c.text;
  }
}

// A written 0 is refused although a missing side is stored as 0. 2147483648 is one more than a
// 32-bit int holds.
TEST(ParseSizeBound, RefusesMalformedSizes) {
  for (const char* text :
       {"",        "x",      "64",      "64*36",        "64x36x2",      "0x36",   "64x0",
        "0x",      "x0",     "-64x36",  "+64x36",       "64x-36",       " 64x36", "64x36 ",
        "64 x 36", "6a4x36", "64.5x36", "2147483648x1", "99999999999x", "0x0",    "xx64"}) {
    EXPECT_FALSE(parseSizeBound(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace

}  // namespace pixelvane

// The three filters: nearest picks, area averages exactly as coverage
// weights say, in linear light and weighted by alpha; smooth keeps flat
// colours flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_loading.h"
#include "scale_picture.h"

namespace pixelvane {

namespace {

using load_test::pictureOf;
using load_test::rgba;
using load_test::Rows;

// Flattens the rows into one picture, top row first. The width is taken from the first row alone,
// so there must be at least one row and all must be equally long.
Picture pictureFrom(const Rows& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows.front().size());
  std::optional<Picture> picture = Picture::unfilled(width, height);
  EXPECT_TRUE(picture.has_value());
  Pixel* out = picture->pixels().data();
  // std::copy returns the position just past what it wrote, so each row starts right where the one
  // before it ended, with no padding in between.
  for (const auto& row : rows) out = std::copy(row.begin(), row.end(), out);
  return std::move(*picture);
}

// Checks the size of the result as well as returning its pixels, so callers need only compare
// colours.
Rows scaled(const Rows& rows, PictureSize size, ScaleFilter filter) {
  const std::optional<Picture> picture = scalePicture(pictureFrom(rows), size, filter);
  EXPECT_TRUE(picture.has_value());
  // EXPECT_TRUE records a failure but does not return. This line keeps the calls below off an
  // empty optional; the empty rows then fail a caller's comparison too.
  if (!picture) return {};
  EXPECT_EQ(picture->width(), size.width);
  EXPECT_EQ(picture->height(), size.height);
  return pictureOf(*picture);
}

// A picture whose pixel (x, y) is drawn by `at`.
template <typename At>
Rows drawn(int width, int height, At at) {
  Rows rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Pixels are asked for left to right, top to bottom. scattered() depends on that order, since
    // its generator moves on with each call.
    for (int x = 0; x < width; ++x) rows[static_cast<std::size_t>(y)].push_back(at(x, y));
  }
  return rows;
}

// Each pixel tells where it is: red its column, green its row.
Rows located(int width, int height) {
  return drawn(width, height, [](int x, int y) { return rgba(x, y, 7, 0); });
}

// The same scattered colours on every run.
Rows scattered(int width, int height, bool withAlpha) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on each platform.
    // The top byte is used because the low bits of such a generator repeat quickly. The first
    // value drawn from this seed is 5.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 24);
  };
  return drawn(width, height, [&](int, int) {
    // Separate declarations fix the order of the four draws; as arguments of one call their order
    // would be unspecified. The alpha is drawn even when unused, so both settings of withAlpha
    // give the same colours.
    const int r = next(), g = next(), b = next(), a = next();
    // An alpha of at least 1 keeps the alpha total in coverageAverage() above zero, where it is a
    // divisor.
    return rgba(r, g, b, withAlpha ? std::max(a, 1) : 0);
  });
}

// Output i takes source pixel floor((2i + 1) * from / (2 * to)). From 10 to 4 that is 10/8, 30/8,
// 50/8 and 70/8, so columns 1, 3, 6 and 8. A centre right on an edge, as at 1.0 from 4 to 2, takes
// the pixel that starts there.
TEST(NearestFilter, TakesTheSourcePixelUnderEachCentre) {
  const struct {
    PictureSize from, to;
    std::vector<int> columns, rows;  // the source column and row of each output one
  } cases[] = {
      {{4, 4}, {2, 2}, {1, 3}, {1, 3}},
      {{5, 3}, {2, 1}, {1, 3}, {1}},
      {{3, 1}, {2, 1}, {0, 2}, {0}},
      {{7, 7}, {3, 3}, {1, 3, 5}, {1, 3, 5}},
      {{10, 2}, {4, 2}, {1, 3, 6, 8}, {0, 1}},
      {{9, 9}, {1, 1}, {4}, {4}},
      {{6, 5}, {6, 2}, {0, 1, 2, 3, 4, 5}, {1, 3}},
  };
  for (const auto& c : cases) {
    Rows expected;
    for (const int row : c.rows) {
      auto& line = expected.emplace_back();
      // The expected pixel comes from the table's numbers alone, because located() stores the
      // column in red and the row in green.
      for (const int column : c.columns) line.push_back(rgba(column, row, 7, 0));
    }
    EXPECT_EQ(scaled(located(c.from.width, c.from.height), c.to, ScaleFilter::Nearest), expected)
        << c.from.width << " x " << c.from.height << " to " << c.to.width << " x " << c.to.height;
  }
}

TEST(NearestFilter, CopiesPixelsWithTheirAlpha) {
  const Rows source = {{rgba(1, 2, 3, 0), rgba(4, 5, 6, 255), rgba(7, 8, 9, 0)},
                       {rgba(9, 9, 9, 1), rgba(10, 11, 12, 99), rgba(0, 0, 0, 3)},
                       {rgba(5, 5, 5, 5), rgba(6, 6, 6, 6), rgba(7, 7, 7, 7)}};
  // The centre of a 3 x 3 picture is at 1.5, inside pixel (1, 1). Its colour and its alpha of 99
  // must arrive unchanged, with nothing mixed in from the neighbours.
  EXPECT_EQ(scaled(source, {1, 1}, ScaleFilter::Nearest), Rows({{rgba(10, 11, 12, 99)}}));
}

const Pixel kBlack = rgba(0, 0, 0, 0);
const Pixel kWhite = rgba(255, 255, 255, 0);
// 0.5 in linear light, encoded as sRGB: 187.5 before rounding.
const Pixel kLinearGrey = rgba(188, 188, 188, 0);

TEST(AreaFilter, GivesTheKnownAverages) {
  const Pixel red = rgba(255, 0, 0, 0);
  const Pixel teal = rgba(0, 128, 128, 0);
  // The same value as `red` above. Alpha 0 counts as opaque in a picture where all alphas are 0,
  // and as transparent once another pixel has some alpha, like `blue` here.
  const Pixel clearRed = rgba(255, 0, 0, 0);
  const Pixel blue = rgba(0, 0, 255, 255);
  // Beside the transparent red, blue keeps its full 255 because colours are weighted by alpha,
  // while the alpha averages to 127.5 and rounds to 128. In the last case the first output pixel
  // covers nothing but alpha 0, so there is no weight to divide by and the source colour has to be
  // kept.
  const struct {
    const char* what;
    Rows source;
    PictureSize to;
    Rows expected;
  } cases[] = {
      {"one colour stays", {{teal, teal}, {teal, teal}}, {1, 1}, {{teal}}},
      {"black and white make the grey of linear light, not 128",
       {{kBlack, kWhite}, {kWhite, kBlack}},
       {1, 1},
       {{kLinearGrey}}},
      {"four quadrants of two colours keep their colours",
       drawn(4, 4, [&](int x, int y) { return (x < 2) == (y < 2) ? red : teal; }),
       {2, 2},
       {{red, teal}, {teal, red}}},
      {"a checkerboard shrinks to even grey",
       drawn(4, 4, [](int x, int y) { return (x + y) % 2 == 0 ? kBlack : kWhite; }),
       {2, 2},
       {{kLinearGrey, kLinearGrey}, {kLinearGrey, kLinearGrey}}},
      {"a transparent red pixel does not tint an opaque blue one",
       {{clearRed, blue}},
       {1, 1},
       {{rgba(0, 0, 255, 128)}}},
      {"only transparent pixels keep their own colour",
       {{clearRed, clearRed, blue, blue}},
       {2, 1},
       {{clearRed, blue}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scaled(c.source, c.to, ScaleFilter::Area), c.expected) << c.what;
  }
}

// The sRGB curve to linear light, from 0..255 to 0..1. Values up to 10 fall on its straight part,
// since 10/255 is below 0.04045 and 11/255 is above.
double decoded(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of decoded(), left unrounded so that the caller rounds once: 0.5 gives about 187.5.
// The clamp absorbs sums that floating point pushes slightly past 1.
double encoded(double linear) {
  const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::clamp(c * 255.0, 0.0, 255.0);
}

// How much of source pixel `at` (its span [at, at + 1)) lies under output
// pixel `out` when `from` pixels become `to`.
double coverage(int at, int out, int from, int to) {
  // From 7 to 3, output 0 spans 0 to 2.33 and takes all of pixels 0 and 1 and a third of pixel 2;
  // output 1 takes the other two thirds. Converting to double first keeps the division from
  // dropping those fractions.
  const double start = static_cast<double>(out) * from / to;
  const double end = static_cast<double>(out + 1) * from / to;
  // Spans that do not meet give a negative length, which counts as no coverage.
  return std::max(0.0, std::min(end, at + 1.0) - std::max(start, static_cast<double>(at)));
}

// The area average worked out the long way: every source pixel weighted by
// the share of it under the output pixel, colours in linear light and
// weighted by alpha when `withAlpha`.
Rows coverageAverage(const Rows& source, PictureSize to, bool withAlpha) {
  const int width = static_cast<int>(source.front().size());
  const int height = static_cast<int>(source.size());
  Rows result(static_cast<std::size_t>(to.height));
  for (int j = 0; j < to.height; ++j) {
    for (int i = 0; i < to.width; ++i) {
      double sums[3] = {0, 0, 0};
      double weights = 0, alphas = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // The covered area is the product of both directions. From 7 x 5 to 3 x 2, source pixel
          // (2, 2) lies a third across and half down under the first output pixel, a share of 1/6.
          const double share = coverage(x, i, width, to.width) * coverage(y, j, height, to.height);
          if (share == 0) continue;
          const Pixel& p = source[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
          // An opaque picture stores alpha 0, which would wipe out its colours if taken as a
          // weight, so 1 stands in for it.
          const double alpha = withAlpha ? p.alpha / 255.0 : 1.0;
          sums[0] += share * alpha * decoded(p.red);
          sums[1] += share * alpha * decoded(p.green);
          sums[2] += share * alpha * decoded(p.blue);
          // Two totals are needed: colours are divided by the alpha-weighted one, the alpha itself
          // by the plain area.
          weights += share;
          alphas += share * alpha;
        }
      }
      const auto channel = [&](double sum) {
        return static_cast<int>(std::lround(encoded(sum / alphas)));
      };
      const int alpha = withAlpha ? static_cast<int>(std::lround(alphas / weights * 255)) : 0;
      result[static_cast<std::size_t>(j)].push_back(
          rgba(channel(sums[0]), channel(sums[1]), channel(sums[2]), alpha));
    }
  }
  return result;
}

// Within one step per channel.
bool near(const Rows& a, const Rows& b) {
  // Comparing the sizes first keeps the indexing of `b` in range, and makes the empty result of a
  // refused scaling count as different.
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (a[j].size() != b[j].size()) return false;
    for (std::size_t i = 0; i < a[j].size(); ++i) {
      const Pixel& p = a[j][i];
      const Pixel& q = b[j][i];
      if (std::abs(p.red - q.red) > 1 || std::abs(p.green - q.green) > 1 ||
          std::abs(p.blue - q.blue) > 1 || std::abs(p.alpha - q.alpha) > 1) {
        return false;
      }
    }
  }
  return true;
}

// The box filter weighs partial pixels by their coverage, also where the
// factor is not a whole number and an output pixel's edge cuts source pixels.
TEST(AreaFilter, WeighsPartialPixelsByCoverage) {
  // The one-row and one-column pictures test each direction by itself, 16 x 12 to 5 x 7 uses a
  // different fraction in each (3.2 and about 1.71), and 8 x 8 to 2 x 2 has whole factors.
  const struct {
    PictureSize from, to;
  } cases[] = {{{7, 5}, {3, 2}}, {{10, 10}, {3, 3}}, {{13, 1}, {5, 1}},
               {{1, 9}, {1, 4}}, {{16, 12}, {5, 7}}, {{8, 8}, {2, 2}}};
  for (const bool withAlpha : {false, true}) {
    for (const auto& c : cases) {
      const Rows source = scattered(c.from.width, c.from.height, withAlpha);
      const Rows got = scaled(source, c.to, ScaleFilter::Area);
      const Rows expected = coverageAverage(source, c.to, withAlpha);
      EXPECT_TRUE(near(got, expected))
          << c.from.width << " x " << c.from.height << " to " << c.to.width << " x " << c.to.height
          << (withAlpha ? " with alpha" : " opaque") << ": got " << testing::PrintToString(got)
          << ", expected " << testing::PrintToString(expected);
    }
  }
}

TEST(SmoothFilter, KeepsFlatColoursAndAveragesInLinearLight) {
  const Pixel teal = rgba(0, 128, 128, 0);
  const Pixel glass = rgba(30, 60, 90, 120);
  const struct {
    const char* what;
    Rows source;
    PictureSize to;
    Rows expected;
  } cases[] = {
      {"a flat opaque colour stays",
       drawn(9, 6, [&](int, int) { return teal; }),
       {3, 2},
       drawn(3, 2, [&](int, int) { return teal; })},
      {"a flat translucent colour stays",
       drawn(9, 6, [&](int, int) { return glass; }),
       {4, 3},
       drawn(4, 3, [&](int, int) { return glass; })},
      {"a flat colour stays where the area filter shrinks first",
       drawn(70, 3, [&](int, int) { return glass; }),
       {5, 1},
       drawn(5, 1, [&](int, int) { return glass; })},
      {"a long thin picture keeps its flat colour",
       drawn(200000, 2, [&](int, int) { return teal; }),
       {100000, 1},
       drawn(100000, 1, [&](int, int) { return teal; })},
  };
  for (const auto& c : cases) {
    const Rows got = scaled(c.source, c.to, ScaleFilter::Smooth);
    // A flat colour survives only if the filter's weights add up to one and the weighting by alpha
    // is undone again. One step of rounding is allowed.
    EXPECT_TRUE(near(got, c.expected)) << c.what << ": got " << testing::PrintToString(got);
  }
  // A cubic lets a little of the finest pattern through (185 and 190 here),
  // but the grey is the one of linear light, far from the 128 of averaged
  // sRGB values.
  const Rows checkerboard =
      drawn(16, 16, [](int x, int y) { return (x + y) % 2 == 0 ? kBlack : kWhite; });
  for (const auto& row : scaled(checkerboard, {2, 2}, ScaleFilter::Smooth)) {
    for (const Pixel& pixel : row) {
      // Accepts 184 to 192, which takes in both values named above and still rules out 128.
      EXPECT_NEAR(pixel.red, kLinearGrey.red, 4);
      EXPECT_EQ(pixel.green, pixel.red);
      EXPECT_EQ(pixel.blue, pixel.red);
      EXPECT_EQ(pixel.alpha, 0);
    }
  }
}

TEST(AveragingFilters, LeaveAlphaZeroInAnOpaquePicture) {
  // The factors, 37/11 and 23/5, are not whole, so the weights are fractions. The alpha must still
  // come out as exactly 0, not as 255 or a rounding remainder.
  const Rows source = scattered(37, 23, false);
  for (const ScaleFilter filter : {ScaleFilter::Area, ScaleFilter::Smooth}) {
    for (const auto& row : scaled(source, {11, 5}, filter)) {
      for (const Pixel& pixel : row) EXPECT_EQ(pixel.alpha, 0) << scaleFilterName(filter);
    }
  }
}

TEST(ScaleFilterName, ReadsBackEveryFilterAndNoOtherName) {
  for (const ScaleFilter filter : {ScaleFilter::Nearest, ScaleFilter::Area, ScaleFilter::Smooth}) {
    // An unrecognised name gives an empty optional, which compares unequal to any filter, so this
    // also proves that the name was accepted.
    EXPECT_EQ(parseScaleFilter(scaleFilterName(filter)), filter);
  }
  // Near misses: matching is exact, so a capital letter or a trailing space is enough to be
  // refused.
  for (const char* name : {"", "Area", "box", "cubic", "nearest ", "bilinear"}) {
    EXPECT_FALSE(parseScaleFilter(name).has_value()) << name;
  }
}

}  // namespace

}  // namespace pixelvane

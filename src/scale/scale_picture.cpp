/*
 * Turns filter names into filters and back through one table, and sends a scaling request to the
 * filter chosen. Nearest is done here by copying whole pixels; the two averaging filters live
 * elsewhere and are told whether to weigh colours by Alpha. An empty result from a filter is
 * passed on as it is.
 */
#include "scale_picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "area_filter.h"
#include "cubic_filter.h"

namespace pixelvane {

namespace {

struct FilterName {
  ScaleFilter filter;
  std::string_view name;
};

constexpr std::array<FilterName, 3> kFilterNames{{
    {ScaleFilter::Nearest, "nearest"},
    {ScaleFilter::Area, "area"},
    {ScaleFilter::Smooth, "smooth"},
}};

// The source index under the centre of output index `at` when `from` source
// pixels become `to`: floor((at + 1/2) * from / to), in whole numbers.
int centreSource(int at, int from, int to) {
  // Counting in half pixels keeps the centre whole: 10 pixels to 4 give 10/8, 30/8, 50/8 and 70/8,
  // so sources 1, 3, 6 and 8. The result stays below `from` while `at` is below `to`.
  const std::uint64_t twice = 2 * static_cast<std::uint64_t>(at) + 1;
  return static_cast<int>(twice * static_cast<std::uint64_t>(from) /
                          (2 * static_cast<std::uint64_t>(to)));
}

std::optional<Picture> nearest(const Picture& picture, PictureSize size) {
  std::optional<Picture> scaled = Picture::unfilled(size.width, size.height);
  if (!scaled) return std::nullopt;
  // The source columns are the same for every row, so their divisions are done once.
  std::vector<int> columns(static_cast<std::size_t>(size.width));
  for (int x = 0; x < size.width; ++x) {
    columns[static_cast<std::size_t>(x)] = centreSource(x, picture.width(), size.width);
  }
  Pixel* out = scaled->pixels().data();
  for (int y = 0; y < size.height; ++y) {
    const std::span<const Pixel> row = picture.row(centreSource(y, picture.height(), size.height));
    for (const int column : columns) *out++ = row[static_cast<std::size_t>(column)];
  }
  return scaled;
}

}  // namespace

std::optional<ScaleFilter> parseScaleFilter(std::string_view name) {
  for (const FilterName& known : kFilterNames) {
    if (known.name == name) return known.filter;
  }
  return std::nullopt;
}

std::string_view scaleFilterName(ScaleFilter filter) {
  for (const FilterName& known : kFilterNames) {
    if (known.filter == filter) return known.name;
  }
  // Reached only by a value that has no entry in the table.
  return {};
}

std::optional<Picture> scalePicture(const Picture& picture, PictureSize size, ScaleFilter filter) {
  if (filter == ScaleFilter::Nearest) return nearest(picture, size);
  const bool weighAlpha = picture.anyAlpha();
  if (filter == ScaleFilter::Area) return areaAverage(picture, size, weighAlpha);
  return cubicInLinearLight(picture, size, weighAlpha);
}

}  // namespace pixelvane

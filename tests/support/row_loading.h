// A reader's rows decoded in bands, as the streamed script takes them, and
// the check that they end as the whole load of the same file does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "load_result.h"
#include "picture_loading.h"
#include "row_source.h"

namespace pixelvane::load_test {

// Every row of `rows` decoded in bands of `bandRows`, as a load of the
// picture in `format`; the rows' failure() when a band fails.
inline LoadResult decodedInBands(RowSource& rows, int bandRows, PictureFormat format) {
  std::optional<Picture> picture = Picture::unfilled(rows.width(), rows.height());
  EXPECT_TRUE(picture.has_value());
  const auto width = static_cast<std::size_t>(rows.width());
  for (int y = 0; y < rows.height(); y += bandRows) {
    const auto count = static_cast<std::size_t>(std::min(bandRows, rows.height() - y));
    const std::span<Pixel> band =
        picture->pixels().subspan(static_cast<std::size_t>(y) * width, count * width);
    if (!rows.decodeRows(band)) return rows.failure();
  }
  LoadResult result;
  result.format = format;
  result.picture = std::move(*picture);
  return result;
}

inline void expectSameLoad(const LoadResult& got, const LoadResult& whole,
                           const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(got.code, whole.code);
  EXPECT_EQ(got.format, whole.format);
  EXPECT_EQ(got.reason, whole.reason);
  EXPECT_EQ(got.detail, whole.detail);
  EXPECT_EQ(got.frames, whole.frames);
  EXPECT_EQ(pictureOf(got.picture), pictureOf(whole.picture));
}

}  // namespace pixelvane::load_test

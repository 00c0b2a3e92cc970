// Helpers for the tests of the script reader: pictures compared pixel by
// pixel, beside the shared ways to read and write scripts.
#pragma once

#include <gtest/gtest.h>

#include "noise_picture.h"
#include "picture_loading.h"
#include "script_text_reading.h"

namespace pixelvane::script_test {

inline void expectSamePixels(const Picture& actual, const Picture& expected) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      ASSERT_EQ(pixelOf(actual, x, y), pixelOf(expected, x, y)) << "at " << x << ", " << y;
    }
  }
}

}  // namespace pixelvane::script_test

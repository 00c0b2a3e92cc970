#include "conversion_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "bmp_builder.h"
#include "credit_line.h"
#include "streamed_script.h"

namespace pixelvane {

namespace {

TEST(ConversionPass, TopRowFirstLeftToRight) {
  // 3 x 2: the top row is red, green, blue; the bottom row grey levels.
  const Picture picture =
      loadedPicture(testbmp::encode({{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}},
                                     {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}},
                                    24));
  EXPECT_EQ(streamedScript(picture, 1 << 16),
            creditLine +
                "\nimgwidth = 3\n"
                "imgdata = [  255 0 0 0 0 255 0 0 0 0 255 0 1 1 1 0 2 2 2 0 3 3 3 0 ]");
}

}  // namespace

}  // namespace pixelvane

#include "conversion_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pixelvane {

namespace {

TEST(ConversionSummary, SizeInPixelsAndBytesAndWhetherTheGameCanLoadIt) {
  struct Case {
    int width, height;
    std::optional<std::uint64_t> bytes;
    std::string text;
  };
  for (const Case& c : {
           Case{640, 480, 3901234, "640 x 480 pixels, 3901234 bytes"},
           Case{1, 1, std::nullopt, "1 x 1 pixels"},
           Case{11585, 11585, 2147483647, "11585 x 11585 pixels, 2147483647 bytes"},
           Case{11586, 11586, 2147483648,
                "11586 x 11586 pixels, 2147483648 bytes; too large for the game to load"},
           Case{16384, 16384, 4294967296,
                "16384 x 16384 pixels, 4294967296 bytes; too large for the game to load"},
       }) {
    EXPECT_EQ(conversionSummary(c.width, c.height, c.bytes), c.text);
  }
}

}  // namespace

}  // namespace pixelvane

/*
 * Compares the whole text conversionSummary builds from a picture's size, an optional byte count
 * and an optional scaled size with a table of expected strings.
 */
#include "conversion_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pixelvane {

namespace {

TEST(ConversionSummary, SizeScaledSizeAndBytes) {
  struct Case {
    int width, height;
    // Without a value the text ends before the comma.
    std::optional<std::uint64_t> bytes;
    std::string text;
    std::optional<ScaledSize> scaled = std::nullopt;
  };
  // 4294967296 is 2^32, one more than 32 bits hold, so the count needs its 64-bit type.
  for (const Case& c : {
           Case{640, 480, 3901234, "640 x 480 pixels, 3901234 bytes"},
           Case{1, 1, std::nullopt, "1 x 1 pixels"},
           Case{11585, 11585, 2147483647, "11585 x 11585 pixels, 2147483647 bytes"},
           Case{16384, 16384, 4294967296, "16384 x 16384 pixels, 4294967296 bytes"},
           Case{1920, 1080, 9812, "1920 x 1080 pixels scaled to 64 x 36 (area), 9812 bytes",
                ScaledSize{64, 36, "area"}},
           Case{7, 3, std::nullopt, "7 x 3 pixels scaled to 1 x 1 (nearest)",
                ScaledSize{1, 1, "nearest"}},
       }) {
    EXPECT_EQ(conversionSummary(c.width, c.height, c.bytes, c.scaled), c.text);
  }
}

}  // namespace

}  // namespace pixelvane

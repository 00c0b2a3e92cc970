// The script's length told before it is written: exact, for every form of
// data line, so that a script past a limit is refused at its true length.
#include "script_plan.h"

#include "script_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "streamed_script.h"

namespace pixelvane {

namespace {

// A picture whose groups are of every length, 8 to 16 bytes.
Picture patterned(int width, int height, std::uint8_t alpha) {
  std::vector<std::vector<testbmp::Rgba>> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>(x * 37 + y * 11);
      rows[static_cast<std::size_t>(y)].push_back(
          {v, static_cast<std::uint8_t>(v / 3), static_cast<std::uint8_t>(v % 10), alpha});
    }
  }
  return loadedPicture(testbmp::encode(rows, 32));
}

// The length just past the limit is the script's own, for one block, for
// concats of a few blocks, of more than 25 (one nesting) and of more than 625
// (two), with both line breaks; at the limit the script fits.
TEST(ScriptLength, PastALimitItIsTheLengthWritten) {
  const struct {
    int width, height;
    std::uint8_t alpha;
    BlockLimits limits;
  } cases[] = {
      {3, 2, 0, kGameBlockLimits}, {40, 30, 9, kGameBlockLimits}, {40, 30, 0, {200, 120}},
      {60, 50, 1, {100, 60}},      {90, 90, 0, {40, 40}},
  };
  for (const auto& c : cases) {
    const Picture picture = patterned(c.width, c.height, c.alpha);
    for (const std::string_view lineBreak : {"\n", "\r\n"}) {
      const ScriptPlan plan = planScript(picture, lineBreak, c.limits);
      NoProgress progress;
      const std::uint64_t written =
          collected(
              [&](BufferedWriter& script) {
                writePlannedScript(picture, plan, script, progress, lineBreak);
              },
              4096)
              .size();
      const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                               ", block " + std::to_string(c.limits.concatBlock);
      EXPECT_EQ(lengthPastGameLimit(picture, plan.scan, plan.form, lineBreak, written - 1), written)
          << what;
      EXPECT_EQ(lengthPastGameLimit(picture, plan.scan, plan.form, lineBreak, written),
                std::nullopt)
          << what;
      EXPECT_EQ(lengthPastGameLimit(picture, plan.scan, plan.form, lineBreak, written / 2), written)
          << what;
      // From the rows' scan, and their counted blocks where the length
      // leaves the nesting open, as a first pass over rows finds them: the
      // same data line.
      std::optional<std::uint64_t> blocks;
      if (concatNestingOpen(plan.scan.groupBytes, c.limits)) {
        blocks = countConcatBlocks(picture, c.limits.concatBlock);
      }
      const ScriptPlan measured = planMeasuredScript(plan.scan, blocks, c.limits);
      EXPECT_EQ(measured.form.opening(), plan.form.opening()) << what;
      EXPECT_EQ(measured.form.closing(), plan.form.closing()) << what;
      EXPECT_EQ(measured.form.blockLimit(), plan.form.blockLimit()) << what;
    }
  }
}

// The bound on the script of any picture of a size holds the longest one,
// every value 255 with the alpha line, in one block and in concats nested
// up to twice; the game's own limit rules out pictures of 2^27 pixels and
// not those of 4096 x 4096.
TEST(ScriptLength, AnyScriptLoadsBoundsTheLongestScript) {
  const struct {
    int width, height;
    BlockLimits limits;
  } cases[] = {
      {3, 2, kGameBlockLimits},
      {40, 30, {200, 120}},
      {60, 50, {100, 60}},
      {90, 90, {40, 40}},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<testbmp::Rgba>> rows(
        static_cast<std::size_t>(c.height),
        std::vector<testbmp::Rgba>(static_cast<std::size_t>(c.width),
                                   testbmp::Rgba{255, 255, 255, 255}));
    const Picture picture = loadedPicture(testbmp::encode(rows, 32));
    const std::uint64_t pixels =
        std::uint64_t{static_cast<std::uint32_t>(c.width)} * static_cast<std::uint32_t>(c.height);
    for (const std::string_view lineBreak : {"\n", "\r\n"}) {
      NoProgress progress;
      const std::uint64_t written =
          collected(
              [&](BufferedWriter& script) {
                writeImageScript(picture, script, progress, lineBreak, c.limits);
              },
              4096)
              .size();
      const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
      EXPECT_FALSE(anyScriptLoads(c.width, pixels, lineBreak, c.limits, written - 1)) << what;
      EXPECT_TRUE(anyScriptLoads(c.width, pixels, lineBreak, c.limits, 8 * written)) << what;
    }
  }
  EXPECT_FALSE(anyScriptLoads(16384, std::uint64_t{1} << 27, "\r\n"));
  EXPECT_TRUE(anyScriptLoads(4096, std::uint64_t{4096} * 4096, "\r\n"));
}

TEST(ScriptLength, ThePlanOfAPictureTheGameLoadsHasNoLength) {
  const Picture picture = patterned(64, 64, 0);
  EXPECT_EQ(planScript(picture, "\n").pastGameLimit, std::nullopt);
}

TEST(ScriptLength, NumbersAreShownInGroupsOfThreeDigits) {
  const struct {
    std::uint64_t number;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {65536, "65,536"},
               {1000000, "1,000,000"},
               {2147483647, "2,147,483,647"},
               {3584002420, "3,584,002,420"},
               {18446744073709551615U, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(groupedDigits(c.number), c.text);
  EXPECT_EQ(pastGameLimitText(3584002420),
            "3,584,002,420 bytes, more than the game loads (2,147,483,647)");
}

}  // namespace

}  // namespace pixelvane

// A script of more than 25 blocks, written by the real program and read
// back as the game's engine reads it, counting every value.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "engine_model.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// Feeds the script's data line to the model in pieces of 1 MiB.
const EngineModel::Reading& readDataLine(const fs::path& script, EngineModel& model) {
  std::ifstream in(script, std::ios::binary);
  std::vector<char> piece(std::size_t{1} << 20);
  bool inDataLine = false;
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    std::string_view text(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (!inDataLine) {
      // The lines before it are short: the first piece holds the data line's start.
      text = dataLineValue(text);
      inDataLine = true;
    }
    model.feed(text);
  }
  return model.finish();
}

// 3,700 x 3,700 opaque white: 13,690,000 groups of 16 bytes, 27 blocks of
// at most 8 MiB, one more than a concat passes on. Read by the model, the
// script gives the game every one of its 54,760,000 values.
TEST(GameLoading, EveryValueOfAPictureOfMoreThanTwentyFiveBlocks) {
  constexpr int kSide = 3700;
  constexpr std::uint64_t kValues = std::uint64_t{kSide} * kSide * 4;
  const TempDir dir;
  {
    testbmp::BmpLayout plan;
    plan.width = kSide;
    plan.height = kSide;
    plan.bitCount = 32;
    plan.pixelData.assign(kValues, 255);
    testbmp::writeFile(dir / "white.bmp", testbmp::build(plan));
  }
  const ProgramRun run = runProgramWith(dir.path(), {"white.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  fs::remove(dir / "white.bmp");
  const fs::path script = dir / "white.cfg";
  EXPECT_EQ(run.out, "white.bmp -> white.cfg: 3700 x 3700 pixels, " +
                         std::to_string(fs::file_size(script)) + " bytes\n");

  EngineModel model(false);
  const EngineModel::Reading& reading = readDataLine(script, model);
  fs::remove(script);
  ASSERT_EQ(reading.problem, "");
  EXPECT_EQ(reading.blockValues.size(), 27u);
  EXPECT_LE(reading.mostArguments, EngineModel::kMaxArguments);
  EXPECT_LE(reading.longestBlock, EngineModel::kMaxBlockLength);
  EXPECT_EQ(reading.dropped, 0u);
  EXPECT_EQ(reading.values, kValues);
  EXPECT_EQ(reading.counts[255], kValues);
}

}  // namespace

}  // namespace pixelvane

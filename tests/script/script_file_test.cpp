// Writing a script file whose temporary file cannot be created: the dialogue
// still runs the pass, so that its console looks as for any other picture;
// the command line skips it. Either way the problem is told and nothing is
// written.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "file_names.h"
#include "load_picture.h"
#include "script_writer.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

class RowCount final : public PassProgress {
 public:
  void startRow(int, int, std::size_t) override { ++rows; }
  int rows = 0;
};

Picture threeRows() {
  const std::vector<std::uint8_t> file =
      testbmp::encode({{{1, 2, 3, 0}}, {{4, 5, 6, 0}}, {{7, 8, 9, 0}}}, 24);
  std::istringstream in(std::string(file.begin(), file.end()));
  LoadResult loaded = loadPicture(in);
  EXPECT_TRUE(loaded.loaded());
  return std::move(loaded.picture);
}

TEST(ScriptFile, AScriptThatCannotBeStartedIsConvertedOnlyWhenAsked) {
  const Picture picture = threeRows();
  TempDir dir;
  for (const auto& [unstarted, rows] : {std::pair{UnstartedScript::ConvertAnyway, 3},
                                        std::pair{UnstartedScript::SkipConversion, 0}}) {
    RowCount progress;
    const ScriptFileResult result = writeScriptFile(picture, dir / "missing" / "art.cfg", progress,
                                                    unstarted, ScriptPastGameLimit::Refuse);
    ASSERT_FALSE(result.written());
    EXPECT_EQ(result.failure->reason,
              "the folder \"" + displayName(dir / "missing") + "\" does not exist");
    EXPECT_EQ(result.failure->kind, FailureKind::Other);
    EXPECT_EQ(progress.rows, rows);
    EXPECT_TRUE(dir.entries().empty());
  }
  // A script that can be started is written whole either way.
  for (const UnstartedScript unstarted :
       {UnstartedScript::ConvertAnyway, UnstartedScript::SkipConversion}) {
    RowCount progress;
    const ScriptFileResult result =
        writeScriptFile(picture, dir / "art.cfg", progress, unstarted, ScriptPastGameLimit::Refuse);
    EXPECT_TRUE(result.written()) << result.failure->reason;
    EXPECT_EQ(progress.rows, 3);
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"art.cfg"});
}

}  // namespace

}  // namespace pixelvane

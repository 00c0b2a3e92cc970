#include "script_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

struct ScriptPathCase {
  const char* picture;
  const char* outputDir;
  const char* script;
  friend std::ostream& operator<<(std::ostream& out, const ScriptPathCase& c) {
    return out << '"' << c.picture << "\" in \"" << c.outputDir << "\" -> \"" << c.script << '"';
  }
};

class ScriptPath : public testing::TestWithParam<ScriptPathCase> {};

TEST_P(ScriptPath, ReplacesTheExtensionBesideThePictureOrInTheFolder) {
  EXPECT_EQ(scriptPathFor(GetParam().picture, GetParam().outputDir), fs::path(GetParam().script));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ScriptPath,
    testing::Values(ScriptPathCase{"pic.bmp", "", "pic.cfg"},
                    ScriptPathCase{"maps/pic.bmp", "", "maps/pic.cfg"},
                    ScriptPathCase{"PIC.BMP", "", "PIC.cfg"}, ScriptPathCase{"art", "", "art.cfg"},
                    ScriptPathCase{"my pic.v2.bmp", "", "my pic.v2.cfg"},
                    ScriptPathCase{"pic.", "", "pic.cfg"},
                    ScriptPathCase{".hidden", "", ".hidden.cfg"},
                    ScriptPathCase{"folder.d/art", "", "folder.d/art.cfg"},
                    ScriptPathCase{"pic.cfg", "", "pic.cfg"},
                    ScriptPathCase{"maps/pic.bmp", "out", "out/pic.cfg"},
                    ScriptPathCase{"/abs/maps/PIC.BMP", "out/sub", "out/sub/PIC.cfg"},
                    ScriptPathCase{"art", "out", "out/art.cfg"}));

// Collisions are judged on real paths in a real folder, since "." and ".."
// and (on Windows) case are resolved as the system would.
struct ClashCase {
  const char* name;
  std::vector<std::string> pictures;  // relative to the test's folder
  const char* outputDir;              // likewise; empty for beside each picture
  bool clash;
  std::size_t first;
  std::size_t second;
  bool replacesPicture;
  friend std::ostream& operator<<(std::ostream& out, const ClashCase& c) { return out << c.name; }
};

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

std::vector<ClashCase> clashCases() {
  return {
      {"DistinctNames", {"a.bmp", "b.bmp", "maps/a.bmp"}, "", false, 0, 0, false},
      {"ExtensionsDifferInCase", {"a.bmp", "a.BMP"}, "", true, 0, 1, false},
      {"ExtensionsDiffer", {"x/pic.bmp", "x/pic.dib"}, "", true, 0, 1, false},
      {"SamePictureTwice", {"a.bmp", "b.bmp", "a.bmp"}, "", true, 0, 2, false},
      {"SameFileSpeltTwoWays", {"maps/a.bmp", "maps/../maps/./a.bmp"}, "", true, 0, 1, false},
      {"StemsDifferInCase", {"A.bmp", "a.bmp"}, "", kNamesIgnoreCase, 0, 1, false},
      {"TwoFoldersIntoOne", {"one/pic.bmp", "two/pic.bmp"}, "out", true, 0, 1, false},
      {"TwoFoldersBesideEach", {"one/pic.bmp", "two/pic.bmp"}, "", false, 0, 0, false},
      {"ScriptIsItsOwnPicture", {"art.cfg"}, "", true, 0, 0, true},
      {"ScriptIsAnotherPicture", {"a.bmp", "a.cfg"}, "", true, 0, 1, true},
      {"ScriptInFolderIsAPicture", {"x/a.bmp", "out/a.cfg"}, "out", true, 0, 1, true},
  };
}

class NameClashCheck : public testing::TestWithParam<ClashCase> {};

TEST_P(NameClashCheck, FindsTheFirstPairThatWouldCollide) {
  const ClashCase& c = GetParam();
  TempDir dir;
  for (const char* folder : {"maps", "one", "two", "out", "x"}) fs::create_directory(dir / folder);
  std::vector<fs::path> pictures;
  std::vector<fs::path> scripts;
  const fs::path outputDir = c.outputDir[0] == '\0' ? fs::path() : dir / c.outputDir;
  for (const std::string& name : c.pictures) {
    pictures.push_back(dir.path() / name);
    scripts.push_back(scriptPathFor(pictures.back(), outputDir));
  }
  const auto clash = findNameClash(pictures, scripts);
  ASSERT_EQ(clash.has_value(), c.clash);
  if (!clash) return;
  EXPECT_EQ(clash->first, c.first);
  EXPECT_EQ(clash->second, c.second);
  EXPECT_EQ(clash->replacesPicture, c.replacesPicture);
}

INSTANTIATE_TEST_SUITE_P(Runs, NameClashCheck, testing::ValuesIn(clashCases()),
                         [](const testing::TestParamInfo<ClashCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

}  // namespace pixelvane

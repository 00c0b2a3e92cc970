/*
 * Checks where a picture's script goes and whether a run's outputs collide. One table feeds
 * scriptPathFor with pairs of picture and output folder, and a second turns picture names into
 * script paths and hands both lists to findNameClash. The last test builds outputs tagged with
 * picture number and kind, so that previews are judged along with scripts. The tests that look for
 * clashes place their pictures under a temporary folder and create none of the picture files.
 */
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
  // GoogleTest prints a failing case through this, so the message shows the paths and not raw
  // bytes.
  friend std::ostream& operator<<(std::ostream& out, const ScriptPathCase& c) {
    return out << '"' << c.picture << "\" in \"" << c.outputDir << "\" -> \"" << c.script << '"';
  }
};

class ScriptPath : public testing::TestWithParam<ScriptPathCase> {};

TEST_P(ScriptPath, ReplacesTheExtensionBesideThePictureOrInTheFolder) {
  EXPECT_EQ(scriptPathFor(GetParam().picture, GetParam().outputDir), fs::path(GetParam().script));
}

// Only the last extension goes: "my pic.v2.bmp" keeps ".v2", and the lone dot of "pic." is
// replaced. The leading dot of ".hidden" starts a name, not an extension, so ".cfg" is added after
// it.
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
  // Also the suffix of the GoogleTest name, so it must be unique in the table and made of letters
  // and digits.
  const char* name;
  std::vector<std::string> pictures;  // relative to the test's folder
  const char* outputDir;              // likewise; empty for beside each picture
  bool clash;
  // Indices into `pictures`, compared only when a clash is expected; rows without one hold 0, 0 as
  // filler.
  std::size_t first;
  std::size_t second;
  // True when the script of picture `first` would land on picture `second`, false when two scripts
  // share a path.
  bool replacesPicture;
  friend std::ostream& operator<<(std::ostream& out, const ClashCase& c) { return out << c.name; }
};

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

// In the last row x/a.bmp goes into "out" as out/a.cfg, which is picture 1 itself, hence 0, 1 and
// true.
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
  // The folders must exist for a spelling such as maps/../maps/./a.bmp to be resolved on the disk.
  for (const char* folder : {"maps", "one", "two", "out", "x"}) fs::create_directory(dir / folder);
  std::vector<fs::path> pictures;
  std::vector<fs::path> scripts;
  // No folder has to stay an empty path, which means beside each picture. The test's own folder in
  // its place would send one/pic.bmp and two/pic.bmp to the same pic.cfg.
  const fs::path outputDir = c.outputDir[0] == '\0' ? fs::path() : dir / c.outputDir;
  for (const std::string& name : c.pictures) {
    pictures.push_back(dir.path() / name);
    scripts.push_back(scriptPathFor(pictures.back(), outputDir));
  }
  const auto clash = findNameClash(pictures, scripts);
  // Stops the test on a mismatch, so `clash` is never dereferenced while empty.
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

namespace pixelvane {

namespace {

// With previews: a preview may not be a picture of the run, nor another
// picture's preview or script; a script given as a picture writes its
// preview alone, so its own name does not clash.
TEST(PreviewClash, CoversPicturesScriptsAndPreviews) {
  TempDir dir;
  const auto outputsOf = [&](const std::vector<std::string>& names, const std::string& scriptOnly) {
    std::vector<fs::path> pictures;
    std::vector<RunOutput> outputs;
    // The number n goes into each output because a picture has one or two of them, so a position
    // in `outputs` doesn't tell the picture.
    for (std::size_t n = 0; n < names.size(); ++n) {
      pictures.push_back(dir.path() / names[n]);
      const fs::path script = scriptPathFor(pictures.back(), {});
      if (names[n] != scriptOnly) outputs.push_back({script, n, OutputKind::Script});
      fs::path preview = script;
      // Drops ".cfg" before the suffix is added: art.cfg becomes art, then art.preview.png.
      preview.replace_extension();
      preview += ".preview.png";
      outputs.push_back({preview, n, OutputKind::Preview});
    }
    return findNameClash(pictures, outputs);
  };
  EXPECT_FALSE(outputsOf({"a.bmp", "b.png"}, ""));
  EXPECT_FALSE(outputsOf({"art.cfg"}, "art.cfg"));

  const auto onPicture = outputsOf({"art.png", "art.preview.png"}, "");
  ASSERT_TRUE(onPicture);
  EXPECT_EQ(onPicture->first, 0u);
  EXPECT_EQ(onPicture->second, 1u);
  EXPECT_TRUE(onPicture->replacesPicture);
  EXPECT_EQ(onPicture->kind, OutputKind::Preview);

  // The outputs run art.cfg, art.preview.png, art.cfg, art.preview.png, so the third repeats a
  // path before the fourth does.
  const auto twoPreviews = outputsOf({"art.png", "art.bmp"}, "");
  ASSERT_TRUE(twoPreviews);
  EXPECT_FALSE(twoPreviews->replacesPicture);
  EXPECT_EQ(twoPreviews->kind, OutputKind::Script);  // their scripts clash first

  // The script of art.png would be the picture art.cfg, whose preview alone
  // is written.
  const auto besideAScript = outputsOf({"art.cfg", "art.png"}, "art.cfg");
  ASSERT_TRUE(besideAScript);
  // `first` is the picture whose output does the harm and `second` the one overwritten, so the
  // order here is 1, 0 and not ascending.
  EXPECT_EQ(besideAScript->first, 1u);
  EXPECT_EQ(besideAScript->second, 0u);
  EXPECT_TRUE(besideAScript->replacesPicture);
  EXPECT_EQ(besideAScript->kind, OutputKind::Script);
  EXPECT_EQ(besideAScript->path, dir.path() / "art.cfg");
}

}  // namespace

}  // namespace pixelvane

// JPEG, GIF and WebP pictures as a user meets them in the real program: the
// dialogue finds "pic" as pic.jpg, pic.gif or pic.webp, an animation is
// converted with a warning on the command line, and a file of no format
// the program reads is refused in both front ends. The files come from the
// libraries' own encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "expected_dialogue.h"
#include "picture_encoders.h"
#include "png_builder.h"
#include "program_run.h"
#include "reference_script.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

const std::string banner = withoutColours(expectedBanner);
const std::string firstPrompt = withoutColours(expectedFirstPrompt);
const std::string secondPrompt = withoutColours(expectedSecondPrompt);
const std::string loadFailure = withoutColours(expectedLoadFailure);

ProgramRun dialogueIn(const fs::path& dir, const std::string& answers) {
  ProgramSetup setup;
  setup.dir = dir;
  setup.input = answers;
  setup.output = Output::Together;
  return runProgram(setup);
}

testenc::Bytes gifOf(int frames) {
  testenc::GifPlan plan;
  plan.frames = frames;
  testenc::Bytes palette;
  for (int n = 0; n < 4; ++n)
    palette.insert(palette.end(), {static_cast<std::uint8_t>(60 * n), 9, 99});
  return testenc::encodeGif(plan, testenc::Bytes(64, 2), palette);
}

struct Named {
  const char* extension;
  testenc::Bytes file;
};

std::vector<Named> pictures() {
  testenc::JpegPlan jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  return {{".jpg", testenc::encodeJpeg(jpeg, testenc::samplePixels(8, 8, 3))},
          {".gif", gifOf(1)},
          {".webp", testenc::encodeWebp(testenc::samplePixels(8, 8, 4), 8, 8, true, false)}};
}

TEST(ForeignFormats, TheDialogueFindsPicAsAJpegAGifOrAWebp) {
  for (const Named& picture : pictures()) {
    TempDir dir;
    testbmp::writeFile(dir / (std::string("pic") + picture.extension), picture.file);
    const ProgramRun run = dialogueIn(dir.path(), "pic\nart\n");
    EXPECT_TRUE(run.exitedWith(0)) << run.ending();
    std::string expected = banner;
    expected += firstPrompt;
    expected += "Opened \"pic" + std::string(picture.extension) + "\"\n";
    expected += secondPrompt;
    expected += withoutColours(expectedConversion(8, 8, false));
    expected += firstPrompt;
    EXPECT_EQ(run.out, expected) << picture.extension;
    const std::string script = readWholeFile(dir / "art.cfg");
    EXPECT_NE(script.find("imgwidth = 8"), std::string::npos) << picture.extension;
  }
}

// A bitmap of the same name comes first, as before there were other formats.
TEST(ForeignFormats, ABitmapOfTheSameNameComesFirst) {
  TempDir dir;
  testbmp::writeFile(dir / "pic.bmp", testbmp::encode({{{1, 2, 3, 0}}}, 24));
  testbmp::writeFile(dir / "pic.gif", gifOf(1));
  const ProgramRun run = dialogueIn(dir.path(), "pic\nart\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  EXPECT_NE(readWholeFile(dir / "art.cfg").find("imgwidth = 1" + hostScriptLineBreak),
            std::string::npos);
}

TEST(ForeignFormats, AnAnimationIsConvertedWithAWarning) {
  TempDir dir;
  testbmp::writeFile(dir / "moving.gif", gifOf(3));
  testbmp::writeFile(dir / "moving.webp",
                     testenc::encodeAnimatedWebp(testenc::samplePixels(8, 8, 4), 8, 8, 4));
  fs::create_directory(dir / "out");
  for (const char* name : {"moving.gif", "moving.webp"}) {
    const ProgramRun again = runProgramWith(dir.path(), {"-o", "out", name});
    EXPECT_TRUE(again.exitedWith(0)) << again.ending();
    const std::string frames = std::string(name) == "moving.gif" ? "3" : "4";
    EXPECT_EQ(again.err, "pixelvane: " + std::string(name) + ": warning: an animation of " +
                             frames + " frames; its first frame is converted\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "moving.cfg"));
    fs::remove(dir / "out" / "moving.cfg");
  }
}

// The dialogue names the file it opened for "arrow" and the others of that
// name beside it, and tells of an animation, as a grey line before
// "Converting Image:": for an animated GIF it found, and for an animated
// WebP named in full, which gets no "Opened" line.
TEST(ForeignFormats, TheDialogueSaysWhatItOpenedAndThatItIsAnAnimation) {
  TempDir dir;
  for (const Named& picture : pictures()) {
    testbmp::writeFile(dir / (std::string("arrow") + picture.extension), picture.file);
  }
  testbmp::writeFile(dir / "moving.gif", gifOf(3));
  testbmp::writeFile(dir / "moving.webp",
                     testenc::encodeAnimatedWebp(testenc::samplePixels(8, 8, 4), 8, 8, 4));
  const ProgramRun run = dialogueIn(dir.path(), "arrow\na\nmoving\nb\nmoving.webp\nc\n");
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  const std::string conversion = secondPrompt + withoutColours(expectedConversion(8, 8, false));
  EXPECT_EQ(run.out,
            banner + firstPrompt +
                "Opened \"arrow.jpg\" (also there: \"arrow.gif\", \"arrow.webp\")\n" + conversion +
                firstPrompt + "Opened \"moving.gif\" (also there: \"moving.webp\")\n" +
                "\"moving.gif\": an animation of 3 frames; its first frame is converted\n" +
                conversion + firstPrompt +
                "\"moving.webp\": an animation of 4 frames; its first frame is converted\n" +
                secondPrompt + withoutColours(expectedConversion(8, 8, true)) + firstPrompt);
  EXPECT_TRUE(fs::exists(dir / "c.cfg"));
}

// No "BMP error" in front: the command line gives the reason alone, and the
// dialogue shows it alone on its line. A reader's refusal keeps its
// format's name in the dialogue.
TEST(ForeignFormats, AFileOfNoKnownFormatIsRefusedInBothFrontEnds) {
  TempDir dir;
  testbmp::writeFile(dir / "notes.bmp", {'h', 'e', 'l', 'l', 'o'});
  const std::string reason =
      "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)";
  const ProgramRun batch = runProgramWith(dir.path(), {"notes.bmp"});
  EXPECT_TRUE(batch.exitedWith(1)) << batch.ending();
  EXPECT_EQ(batch.err, "pixelvane: notes.bmp: not converted: " + reason + "\n");
  const ProgramRun dialogue = dialogueIn(dir.path(), "notes\n");
  EXPECT_EQ(dialogue.out, banner + firstPrompt + reason + "\n" + loadFailure + firstPrompt);

  testenc::Bytes cut = pictures()[0].file;
  cut.resize(cut.size() / 2);
  testbmp::writeFile(dir / "cut.jpg", cut);
  const ProgramRun cutRun = dialogueIn(dir.path(), "cut\n");
  EXPECT_EQ(cutRun.out,
            banner + firstPrompt + "Opened \"cut.jpg\"\n" +
                "JPEG error: file ends before the end of the JPEG data (its EOI marker)\n" +
                loadFailure + firstPrompt);
  EXPECT_FALSE(fs::exists(dir / "cut.cfg"));
}

// The file cut at three fifths, and damaged there.
struct Faulty {
  testenc::Bytes cut;
  testenc::Bytes damaged;
};

Faulty faultsOf(const testenc::Bytes& whole, const testenc::Bytes& damage) {
  const std::size_t at = whole.size() * 3 / 5;
  Faulty faulty{whole, whole};
  faulty.cut.resize(at);
  std::copy(damage.begin(), damage.end(), faulty.damaged.begin() + static_cast<std::ptrdiff_t>(at));
  return faulty;
}

// The command line writes the script of an upright JPEG, or of a PNG
// without alpha, as its rows are decoded; with a size bound (one the
// picture fits, so nothing is scaled) it takes the two steps, loading the
// whole picture first. Whole, cut short or damaged after its headers, the
// picture gives the same script, lines and status either way, and a
// failure keeps the old script and leaves no other file. A JPEG of 1100 x
// 1100, whose size leaves the data line's form open (one block or a
// concat), streams after a first decoding of its rows, with the same ends.
TEST(ForeignFormats, AScriptStreamedFromTheDecoderEndsAsTheTwoStepsDo) {
  testenc::JpegPlan plan;
  plan.width = 600;  // bands of 110 rows: four of them
  plan.height = 400;
  const testenc::Bytes jpeg = testenc::encodeJpeg(plan, testenc::samplePixels(600, 400, 3));
  testenc::Bytes marker(40, 0xFF);
  marker.push_back(0xD3);
  const Faulty jpegFaults = faultsOf(jpeg, marker);
  const testenc::Bytes samples = testenc::samplePixels(600, 400, 3);
  testpng::Samples rows(400);
  for (std::size_t n = 0; n < std::size_t{600} * 400; ++n) {
    rows[n / 600].push_back({samples[3 * n], samples[3 * n + 1], samples[3 * n + 2]});
  }
  const testenc::Bytes png = testpng::encode(rows, 8, 2);
  const Faulty pngFaults = faultsOf(png, testenc::Bytes(8, 0x55));
  testenc::JpegPlan openPlan;
  openPlan.width = 1100;
  openPlan.height = 1100;
  const testenc::Bytes openJpeg =
      testenc::encodeJpeg(openPlan, testenc::samplePixels(1100, 1100, 3));
  const Faulty openFaults = faultsOf(openJpeg, marker);
  const std::string jpegEnds = "file ends before the end of the JPEG data (its EOI marker)\n";
  const std::string pngEnds = "file ends before the end of the PNG data (its IEND chunk)\n";
  const struct {
    std::string name;
    const testenc::Bytes& file;
    int status;
    std::string err;  // the start of standard error
    std::string size = "600x400";
  } cases[] = {
      {"whole.jpg", jpeg, 0, ""},
      {"cut.jpg", jpegFaults.cut, 1, "pixelvane: cut.jpg: not converted: " + jpegEnds},
      {"damaged.jpg", jpegFaults.damaged, 1,
       "pixelvane: damaged.jpg: not converted: the JPEG data is damaged ("},
      {"whole.png", png, 0, ""},
      {"cut.png", pngFaults.cut, 1, "pixelvane: cut.png: not converted: " + pngEnds},
      {"damaged.png", pngFaults.damaged, 1, "pixelvane: damaged.png: not converted: "},
      {"open.jpg", openJpeg, 0, "", "1100x1100"},
      {"opencut.jpg", openFaults.cut, 1, "pixelvane: opencut.jpg: not converted: " + jpegEnds,
       "1100x1100"},
      {"opendamaged.jpg", openFaults.damaged, 1,
       "pixelvane: opendamaged.jpg: not converted: the JPEG data is damaged (", "1100x1100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testbmp::writeFile(dir / c.name, c.file);
    const std::string scriptName = fs::path(c.name).stem().string() + ".cfg";
    fs::create_directory(dir / "streamed");
    fs::create_directory(dir / "whole");
    for (const char* folder : {"streamed", "whole"}) {
      std::ofstream(dir.path() / folder / scriptName) << "old script";
    }
    const ProgramRun streamed = runProgramWith(dir.path(), {"-o", "streamed", c.name});
    const ProgramRun twoSteps = runProgramWith(dir.path(), {"-o", "whole", "-s", c.size, c.name});
    EXPECT_TRUE(streamed.exitedWith(c.status)) << streamed.ending();
    EXPECT_TRUE(twoSteps.exitedWith(c.status)) << twoSteps.ending();
    EXPECT_TRUE(streamed.err.starts_with(c.err)) << streamed.err;
    EXPECT_EQ(streamed.err, twoSteps.err);
    std::string out = twoSteps.out;
    // The folder's name, with the system's separator after it.
    if (const std::size_t at = out.find("-> whole"); at != std::string::npos) {
      out.replace(at, 8, "-> streamed");
    }
    EXPECT_EQ(streamed.out, out);
    const std::string script = readWholeFile(dir / "streamed" / scriptName);
    EXPECT_EQ(script, readWholeFile(dir / "whole" / scriptName));
    if (c.status == 0) {
      std::string shownSize = c.size;
      shownSize.replace(shownSize.find('x'), 1, " x ");
      EXPECT_TRUE(script.starts_with("echo")) << script.substr(0, 40);
      EXPECT_NE(streamed.out.find(": " + shownSize + " pixels, " + std::to_string(script.size()) +
                                  " bytes\n"),
                std::string::npos)
          << streamed.out;
    } else {
      EXPECT_EQ(script, "old script");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "streamed"), fs::directory_iterator()), 1);
  }
}

}  // namespace

}  // namespace pixelvane

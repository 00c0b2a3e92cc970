// Pictures too big for the game, run as a user runs them: a script past what
// the game loads is refused on the command line before any file is made and
// written by the dialogue with a line that says so; a picture of more than a
// million pixels is converted with a note that points to --size. The pictures
// are bitmaps whose headers claim them and whose pixel data is missing, so
// each is a gigabyte in memory; POSIX only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "bmp_builder.h"
#include "program_run.h"
#include "temp_dir.h"

namespace pixelvane {

namespace {

namespace fs = std::filesystem;

// The headers of a 24-bit width x height bitmap, and no pixel data: it loads
// white, every group " 255 255 255 0".
std::string headersOnly(int width, int height) {
  testbmp::BmpLayout layout;
  layout.width = width;
  layout.height = height;
  const std::vector<std::uint8_t> bytes = testbmp::build(layout);
  return {bytes.begin(), bytes.end()};
}

constexpr const char* kCutWarning =
    ": warning: file ends before the pixel data; the picture is left white\n";

// 16000 x 16000: a script of 3,584,002,420 bytes. Nothing is written, from a
// file or from standard input, and -q changes nothing of it.
TEST(GameLimits, TheCommandLineRefusesAScriptTheGameCannotLoad) {
  TempDir dir;
  writeWholeFile(dir / "huge.bmp", headersOnly(16000, 16000));
  const std::string refusal =
      ": not converted: its script would be 3,584,002,420 bytes, more than the game loads "
      "(2,147,483,647); try --size 4096x\n";
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string name;
  } cases[] = {
      {{"huge.bmp"}, "", "huge.bmp"},
      {{"-q", "huge.bmp"}, "", "huge.bmp"},
      {{"-"}, headersOnly(16000, 16000), "standard input"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runProgramWith(dir.path(), c.arguments, c.input);
    EXPECT_TRUE(run.exitedWith(1)) << run.ending();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pixelvane: " + c.name + kCutWarning + "pixelvane: " + c.name + refusal);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"huge.bmp"});
  }
}

// Tiny files whose headers claim 16384 x 16384 pixels, 2^28, the most a load
// accepts: a GIF of one pixel on that screen, and an animated WebP of one
// 100 x 100 frame of one colour on that canvas.
std::string hugeGif() {
  const unsigned char bytes[] = {'G', 'I', 'F', '8', '9',  'a',  0x00, 0x40, 0x00, 0x40, 0x80, 0,
                                 0,   0,   0,   0,   0xFF, 0xFF, 0xFF, 0x2C, 0,    0,    0,    0,
                                 1,   0,   1,   0,   0,    2,    2,    0x44, 0x01, 0,    0x3B};
  return {std::begin(bytes), std::end(bytes)};
}

std::string hugeWebp() {
  const unsigned char bytes[] = {
      'R', 'I', 'F', 'F',  76, 0, 0, 0,    'W',  'E',  'B',  'P',  'V',  'P',  '8',  'X', 10,
      0,   0,   0,   0x12, 0,  0, 0, 0xFF, 0x3F, 0,    0xFF, 0x3F, 0,    'A',  'N',  'I', 'M',
      6,   0,   0,   0,    0,  0, 0, 0,    0,    0,    'A',  'N',  'M',  'F',  32,   0,   0,
      0,   0,   0,   0,    0,  0, 0, 99,   0,    0,    99,   0,    0,    100,  0,    0,   0,
      'V', 'P', '8', 'L',  8,  0, 0, 0,    0x2F, 0x63, 0xC0, 0x18, 0x10, 0x88, 0x88, 0x08};
  return {std::begin(bytes), std::end(bytes)};
}

// Any script of 2^28 pixels takes at least 8 bytes a pixel, 2^31 bytes, and
// the game cannot load it: the command line refuses such a picture from its
// headers, before a byte is decoded (here, under an address space far
// smaller than the picture), from a file and from standard input. With
// --size it still converts.
TEST(GameLimits, TheCommandLineRefusesFromTheHeadersAPictureNoScriptOfWhichLoads) {
  TempDir dir;
  writeWholeFile(dir / "huge.gif", hugeGif());
  writeWholeFile(dir / "huge.webp", hugeWebp());
  const std::string refusal =
      ": not converted: its script would be at least 2,147,483,648 bytes, more than the game "
      "loads (2,147,483,647); try --size 8192x\n";
  // AddressSanitizer's shadow memory takes more address space than any limit.
  const std::vector<std::string> limited =
      kUnderAddressSanitizer ? std::vector<std::string>{}
                             : std::vector<std::string>{"prlimit", "--as=536870912", "--"};
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string name;
  } cases[] = {
      {{"huge.gif"}, "", "huge.gif"},
      {{"-q", "huge.webp"}, "", "huge.webp"},
      {{"-"}, hugeGif(), "standard input"},
      {{"-"}, hugeWebp(), "standard input"},
  };
  for (const auto& c : cases) {
    ProgramSetup setup;
    setup.dir = dir.path();
    setup.arguments = c.arguments;
    setup.input = c.input;
    setup.wrapper = limited;
    const ProgramRun run = runProgram(setup);
    EXPECT_TRUE(run.exitedWith(1)) << run.ending();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pixelvane: " + c.name + refusal);
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"huge.gif", "huge.webp"}));
  const ProgramRun scaled = runProgramWith(dir.path(), {"--size", "64x", "huge.gif"});
  EXPECT_TRUE(scaled.exitedWith(0)) << scaled.ending() << scaled.err;
  EXPECT_EQ(scaled.out,
            "huge.gif -> huge.cfg: 16384 x 16384 pixels scaled to 64 x 64 (area), "
            "32879 bytes\n");
}

// 1001 x 1000 pixels: converted as always, with the note before its line;
// -q leaves the note out with the line. A million pixels get no note.
TEST(GameLimits, APictureOfMoreThanAMillionPixelsGetsANote) {
  TempDir dir;
  writeWholeFile(dir / "wide.bmp", headersOnly(1001, 1000));
  writeWholeFile(dir / "million.bmp", headersOnly(1000, 1000));
  const std::string note =
      "pixelvane: wide.bmp: note: 1,001,000 pixels take the game minutes to draw; "
      "--size 256x gives 256 x 256\n";

  const ProgramRun loud = runProgramWith(dir.path(), {"-j1", "wide.bmp", "million.bmp"});
  EXPECT_TRUE(loud.exitedWith(0)) << loud.ending();
  EXPECT_EQ(loud.err, "pixelvane: wide.bmp" + std::string(kCutWarning) + note +
                          "pixelvane: million.bmp" + kCutWarning);
  EXPECT_TRUE(loud.out.starts_with("wide.bmp -> wide.cfg: 1001 x 1000 pixels, ")) << loud.out;
  const std::string script = readWholeFile(dir / "wide.cfg");
  EXPECT_GT(script.size(), 1001U * 1000U * 14U);

  const ProgramRun quiet = runProgramWith(dir.path(), {"-q", "wide.bmp"});
  EXPECT_TRUE(quiet.exitedWith(0)) << quiet.ending();
  EXPECT_EQ(quiet.err, "pixelvane: wide.bmp" + std::string(kCutWarning));
  EXPECT_EQ(readWholeFile(dir / "wide.cfg"), script);

  const ProgramRun piped = runProgramWith(dir.path(), {"-"}, headersOnly(1001, 1000));
  EXPECT_TRUE(piped.exitedWith(0)) << piped.ending();
  EXPECT_EQ(piped.out, script);
  EXPECT_NE(piped.err.find("pixelvane: standard input: note: 1,001,000 pixels take the game "
                           "minutes to draw; --size 256x gives 256 x 256\n"),
            std::string::npos)
      << piped.err;
}

// Many pictures of more than a million pixels: one note after every line,
// with the count and the advice for the largest, in place of a note for
// each; -q leaves it out. A picture of a million pixels is not counted.
TEST(GameLimits, ManyBigPicturesGetOneNoteAfterTheLines) {
  TempDir dir;
  writeWholeFile(dir / "a.bmp", headersOnly(1001, 1000));
  writeWholeFile(dir / "b.bmp", headersOnly(1000, 1200));
  writeWholeFile(dir / "c.bmp", headersOnly(1100, 1000));
  writeWholeFile(dir / "million.bmp", headersOnly(1000, 1000));
  const std::vector<std::string> names = {"a.bmp", "b.bmp", "million.bmp", "c.bmp"};
  std::vector<std::string> arguments = {"-j2"};
  arguments.insert(arguments.end(), names.begin(), names.end());

  const ProgramRun loud = runProgramWith(dir.path(), arguments);
  EXPECT_TRUE(loud.exitedWith(0)) << loud.ending();
  std::string warnings;
  for (const std::string& name : names) warnings += "pixelvane: " + name + kCutWarning;
  EXPECT_EQ(loud.err, warnings +
                          "pixelvane: note: 3 pictures have more than 1,000,000 pixels; the "
                          "largest, b.bmp, has 1,200,000, which take the game minutes to draw; "
                          "--size x256 gives it 213 x 256\n");
  EXPECT_TRUE(loud.out.starts_with("a.bmp -> a.cfg: 1001 x 1000 pixels, ")) << loud.out;
  EXPECT_EQ(std::count(loud.out.begin(), loud.out.end(), '\n'), 4) << loud.out;

  arguments.insert(arguments.begin(), "-q");
  const ProgramRun quiet = runProgramWith(dir.path(), arguments);
  EXPECT_TRUE(quiet.exitedWith(0)) << quiet.ending();
  EXPECT_EQ(quiet.err, warnings);
  EXPECT_EQ(quiet.out, "");
}

// 12386 x 12386: a script of 2,147,783,446 bytes, 299,799 past the limit.
// The dialogue writes it as it always did, then says the game cannot load
// it, in a reason line after "Done!", and gives the drawing-time advice in
// the next.
TEST(GameLimits, TheDialogueWritesTheScriptAndSaysTheGameCannotLoadIt) {
  TempDir dir;
  writeWholeFile(dir / "big.bmp", headersOnly(12386, 12386));
  ProgramSetup setup;
  setup.dir = dir.path();
  setup.input = "big\nart\n";
  const ProgramRun run = runProgram(setup);
  EXPECT_TRUE(run.exitedWith(0)) << run.ending();
  const std::string ending =
      "Done!         \n"
      "Writing data to file:\tDone!\n"
      "\"art.cfg\": the game cannot load it: 2,147,783,446 bytes, more than the game loads "
      "(2,147,483,647)\n"
      "\"art.cfg\": 153,412,996 pixels take the game hours to draw; pixelvane --size 256x "
      "big.bmp gives 256 x 256\n"
      "________________________________________________________________________________\n"
      "Gimmie a file to convert: (Ideally in this same dir)\n";
  EXPECT_TRUE(run.out.ends_with(ending)) << run.out.substr(run.out.size() - 400);
  EXPECT_EQ(fs::file_size(dir / "art.cfg"), 2147783446U);
}

}  // namespace

}  // namespace pixelvane

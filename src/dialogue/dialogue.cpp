#include "dialogue.h"

#include <optional>
#include <string>

#include "banner.h"
#include "consolegraphics.h"
#include "file_names.h"
#include "input_names.h"
#include "load_picture.h"
#include "progress_field.h"
#include "script_writer.h"

namespace pixelvane {

namespace {

constexpr std::string_view kFirstPrompt =
    "________________________________________________________________________________\n"
    "Gimmie a file to convert: (Ideally in this same dir)\n";

// One typed answer: the whole line without its LF or CR LF ending. False when
// the input has ended. Whatever the console holds is shown first, so that the
// user sees the question.
bool readAnswer(const DialogueIo& io, std::string& answer) {
  io.console.flush();
  if (!std::getline(io.answers, answer)) return false;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return true;
}

// The picture an answer names, as a path that can be opened; nothing when
// there is none. The names are tried in the order pictureNameCandidates()
// gives: the answer with the picture rule's ".bmp", so a file of that name
// is always the one read; then the name a file dropped into the console
// gives, which the console types quoted or with a space after it; then both
// as typed, for a "pic.png" or a "PIC.BMP".
std::optional<std::filesystem::path> pictureNamedBy(const std::string& answer) {
  for (const std::string& name : pictureNameCandidates(answer)) {
    std::filesystem::path path = pathFromTyped(name);
    if (canOpenForReading(path)) return path;
  }
  return std::nullopt;
}

void pause(const DialogueIo& io, int milliseconds) {
  io.console.flush();
  io.pause(milliseconds);
}

void reportFailure(Console& console, std::string_view message) {
  txtColor(console, Colour::LightRed, Colour::Black);
  console.write(message);
  txtColor(console, Colour::LightGrey, Colour::Black);
}

// Writes the script for `picture` under `scriptName`, with the console's
// progress field and the messages after the pass. The file appears only once
// it is complete; false when any part of writing it failed.
bool convertAndWrite(const DialogueIo& io, const Picture& picture, const std::string& scriptName) {
  Console& console = io.console;
  ConsoleProgressField progress(console);
  const ScriptFileResult result =
      writeScriptFile(picture, pathFromTyped(scriptName), progress, UnstartedScript::convertAnyway);

  txtColor(console, Colour::BrightWhite, Colour::Black);
  console.write("\b\b\b\bDone!         \n");
  if (result.drawAlpha) {
    txtColor(console, Colour::Cyan, Colour::Black);
    console.write("Alpha Channel Detected!\n");
  }
  txtColor(console, Colour::Yellow, Colour::Black);
  console.write("Writing data to file:\t");
  txtColor(console, Colour::BrightWhite, Colour::Black);
  return result.written;
}

}  // namespace

void runDialogue(const DialogueIo& io) {
  Console& console = io.console;
  std::string pictureAnswer;  // the answer to the first question: the picture's name
  std::string scriptAnswer;   // the answer to the second: the script's name

  writeBanner(console);
  for (;;) {
    txtColor(console, Colour::BrightWhite, Colour::Black);
    console.write(kFirstPrompt);
    txtColor(console, Colour::LightGrey, Colour::Black);
    if (!readAnswer(io, pictureAnswer)) return;

    const std::optional<std::filesystem::path> picturePath = pictureNamedBy(pictureAnswer);
    if (!picturePath) {
      reportFailure(console, "Failed to open image!\n\n");
      continue;
    }

    // One picture a round: the last one's memory has gone before this load.
    const LoadResult loaded = loadPictureFile(*picturePath);
    console.write(loaded.diagnostic);
    if (!loaded.loaded()) {
      reportFailure(console, "Failed to load image!\n\n");
      continue;
    }

    txtColor(console, Colour::BrightWhite, Colour::Black);
    console.write("\nWhat shall I name the converted image?\n");
    txtColor(console, Colour::LightGrey, Colour::Black);
    if (!readAnswer(io, scriptAnswer)) return;

    txtColor(console, Colour::Yellow, Colour::Black);
    console.write("\nConverting Image:\t");
    txtColor(console, Colour::BrightWhite, Colour::Black);
    pause(io, 500);

    const bool written = convertAndWrite(io, loaded.picture, scriptNameFor(scriptAnswer));

    pause(io, 500);
    if (written) {
      console.write("Done!\n");
    } else {
      reportFailure(console, "Failed to write file!\n\n");
    }
    pause(io, 250);
  }
}

}  // namespace pixelvane

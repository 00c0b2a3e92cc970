#include "dialogue.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "banner.h"
#include "consolegraphics.h"
#include "file_names.h"
#include "handled_failure.h"
#include "input_names.h"
#include "load_picture.h"
#include "load_report.h"
#include "picture_search.h"
#include "progress_field.h"
#include "script_length.h"
#include "script_writer.h"
#include "size_advice.h"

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

void pause(const DialogueIo& io, int milliseconds) {
  io.console.flush();
  io.pause(milliseconds);
}

// The red message, then, when there is one, the line that says why, in the
// light grey that follows the message anyway: the message and its blank line
// stay as they are, and the reason comes before the next question.
void reportFailure(Console& console, std::string_view message, const std::string& reason = {}) {
  txtColor(console, Colour::LightRed, Colour::Black);
  console.write(message);
  txtColor(console, Colour::LightGrey, Colour::Black);
  if (!reason.empty()) console.write(reason + "\n");
}

// Why an exception ended a step, in words for the line under its message.
std::string exceptionReason() { return std::string(handledFailureWords()); }

// The script written as writeScriptFile writes it; a pass that runs out of
// memory, or fails in any other way, is a script not written, its temporary
// file gone with the AtomicFile that held it.
ScriptFileResult writeScriptOrSayWhy(const Picture& picture, const std::string& scriptName,
                                     PassProgress& progress) {
  try {
    return writeScriptFile(picture, pathFromTyped(scriptName), progress,
                           UnstartedScript::ConvertAnyway, ScriptPastGameLimit::Write);
  } catch (const std::exception&) {
    ScriptFileResult failed;
    failed.failure = Failure{exceptionReason()};
    return failed;
  }
}

// Writes the script for `picture` under `scriptName`, with the console's
// progress field and the messages after the pass. The file appears only once
// it is complete; the result says whether it was written, and why not.
ScriptFileResult convertAndWrite(const DialogueIo& io, const Picture& picture,
                                 const std::string& scriptName) {
  Console& console = io.console;
  ConsoleProgressField progress(console);
  ScriptFileResult result = writeScriptOrSayWhy(picture, scriptName, progress);

  txtColor(console, Colour::BrightWhite, Colour::Black);
  console.write("\b\b\b\bDone!         \n");
  if (result.drawAlpha) {
    txtColor(console, Colour::Cyan, Colour::Black);
    console.write("Alpha Channel Detected!\n");
  }
  txtColor(console, Colour::Yellow, Colour::Black);
  console.write("Writing data to file:\t");
  txtColor(console, Colour::BrightWhite, Colour::Black);
  return result;
}

// "art.cfg": <text>, the way a line says why.
std::string reasonLine(const std::string& scriptName, const std::string& text) {
  return '"' + shown(displayName(pathFromTyped(scriptName))) + "\": " + text;
}

// "art.cfg": why it was not written.
std::string writeFailureLine(const std::string& scriptName, const ScriptFileResult& result) {
  if (result.written() || result.failure->reason.empty()) return {};
  return reasonLine(scriptName, result.failure->reason);
}

// "art.cfg": the drawing-time advice for a picture of more than a million
// pixels, with the command that makes one the game draws in minutes; empty
// for a smaller one.
std::string drawingTimeLine(const std::string& scriptName, const Picture& picture,
                            const std::filesystem::path& pictureFile) {
  const std::optional<DrawingTime> time = drawingTime({picture.width(), picture.height()});
  if (!time) return {};
  return reasonLine(scriptName, drawingTimeText(*time) + "; pixelvane " + sizeOption(time->bound) +
                                    " " + shown(commandLineWord(displayName(pictureFile))) +
                                    " gives " + sizeText(time->fitted));
}

// Whether the script's name is the picture's own file: the same name, or a
// link to the same file. Writing the script there would lose the picture.
bool isThePicture(const std::filesystem::path& script, const std::filesystem::path& picture) {
  if (sameFileKey(script) == sameFileKey(picture)) return true;
  std::error_code error;
  return std::filesystem::equivalent(script, picture, error) && !error;
}

// A picture the first answer named, found and loaded.
struct OpenedPicture {
  std::filesystem::path file;
  LoadResult loaded;
};

// Finds and loads the picture `answer` names, telling what the user sees
// on the way: the file that opened, the reader's report, an animation's
// warning. Nothing when it did not open or load, after its failure line.
std::optional<OpenedPicture> openPicture(const DialogueIo& io, const std::string& answer) {
  Console& console = io.console;
  PictureSearch search;
  try {
    search = searchPicture(answer, io.programFolder, io.pastedNames);
  } catch (const std::exception&) {
    reportFailure(console, "Failed to open image!\n\n", exceptionReason());
    return std::nullopt;
  }
  if (!search.found) {
    reportFailure(console, "Failed to open image!\n\n", searchFailureLine(search));
    return std::nullopt;
  }
  // The file that opened, when the answer did not name it as it stands,
  // in the grey that follows the question.
  if (const std::string opened = openedLine(search); !opened.empty()) {
    console.write(opened + "\n");
  }
  OpenedPicture picture{*search.found, {}};
  try {
    picture.loaded = loadPictureFile(picture.file);
  } catch (const std::exception&) {
    // The readers tell their own shortage of memory; this is one that
    // struck before or after the reader's work, with no line of its own.
    reportFailure(console, "Failed to load image!\n\n", exceptionReason());
    return std::nullopt;
  }
  console.write(loadReport(picture.loaded));
  if (!picture.loaded.loaded()) {
    reportFailure(console, "Failed to load image!\n\n");
    return std::nullopt;
  }
  if (picture.loaded.frames > 1) {
    console.write('"' + shown(displayName(picture.file)) +
                  "\": " + animationWarning(picture.loaded.frames) + "\n");
  }
  return picture;
}

// What the user sees once the script is written, or why it is not.
void reportWriting(Console& console, const std::string& scriptName, const ScriptFileResult& written,
                   const OpenedPicture& picture) {
  if (!written.written()) {
    reportFailure(console, "Failed to write file!\n\n", writeFailureLine(scriptName, written));
    return;
  }
  console.write("Done!\n");
  // No size limit is enforced here, but the user is told that the script
  // is of no use to the game, in the grey of a reason line.
  if (written.pastGameLimit) {
    txtColor(console, Colour::LightGrey, Colour::Black);
    console.write(reasonLine(scriptName, "the game cannot load it: " +
                                             pastGameLimitText(*written.pastGameLimit)) +
                  "\n");
  }
  // The game draws a big picture for hours: the advice says how long, in
  // the same grey, with the command that makes a smaller script.
  if (const std::string advice = drawingTimeLine(scriptName, picture.loaded.picture, picture.file);
      !advice.empty()) {
    txtColor(console, Colour::LightGrey, Colour::Black);
    console.write(advice + "\n");
  }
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

    // One picture a round: the last one's memory has gone before this load.
    const std::optional<OpenedPicture> picture = openPicture(io, pictureAnswer);
    if (!picture) continue;

    txtColor(console, Colour::BrightWhite, Colour::Black);
    console.write("\nWhat shall I name the converted image?\n");
    txtColor(console, Colour::LightGrey, Colour::Black);
    if (!readAnswer(io, scriptAnswer)) return;

    txtColor(console, Colour::Yellow, Colour::Black);
    console.write("\nConverting Image:\t");
    txtColor(console, Colour::BrightWhite, Colour::Black);
    pause(io, 500);

    const std::string scriptName = scriptNameFor(scriptAnswer);
    // A script read as the picture is never written over itself.
    if (isThePicture(pathFromTyped(scriptName), picture->file)) {
      reportFailure(console, "Failed to write file!\n\n",
                    '"' + shown(displayName(pathFromTyped(scriptName))) +
                        "\": it is the picture being converted; give the script another name");
      pause(io, 250);
      continue;
    }
    const ScriptFileResult written = convertAndWrite(io, picture->loaded.picture, scriptName);
    pause(io, 500);
    reportWriting(console, scriptName, written, *picture);
    pause(io, 250);
  }
}

}  // namespace pixelvane

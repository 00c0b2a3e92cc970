// The converter's console texts as the user sees them, written out in full.
// Colour changes appear as "{attribute}" (7 grey on black, 30 yellow on
// blue, 14 yellow, 15 white, 9 light blue, 12 light red, 3 cyan).
#pragma once

#include <algorithm>
#include <string>

namespace pixelvane {

inline const std::string expectedBanner =
    "{7}\t\t{30}--------------------------------------------------\n"
    "{7}\t\t{30}Welcome to Tarnwick's simplistic bitmap converter!\n"
    "{7}\t\t{30}                 Version 1.1                      \n"
    "{7}\t\t{30}--------------------------------------------------\n"
    "{7}\n    This program will convert the specified \".bmp\" into an ugly \".cfg\" format.\n\n\n"
    "{15}\tHow to:{9}  1.{7} I recommend dropping the image file to this program's dir.\n"
    "{9}\t         2. {7}Enter the image's filename.\n"
    "{9}\t         3. {7}Enter the name you would like to save the \".cfg\" as.\n"
    "{9}\t         4. {7}Move the new file into the \"Sauerbraten/zedo-art/\" folder.\n"
    "{14}\n\t*NOTE*- Large images are not reccomended!  They take forever and are\n"
    "\t\timpractical in-game!\n";

inline const std::string expectedFirstPrompt =
    "{15}________________________________________________________________________________\n"
    "Gimmie a file to convert: (Ideally in this same dir)\n{7}";

inline const std::string expectedSecondPrompt = "{15}\nWhat shall I name the converted image?\n{7}";

inline const std::string expectedOpenFailure = "{12}Failed to open image!\n\n{7}";
inline const std::string expectedLoadFailure = "{12}Failed to load image!\n\n{7}";
inline const std::string expectedWriteFailure = "{12}Failed to write file!\n\n{7}";

// A failure's message followed by the line that says why, in the grey that
// follows the message.
inline std::string expectedOpenFailureWith(const std::string& reasonLine) {
  return expectedOpenFailure + reasonLine + "\n";
}

// The progress fields of a pass over a picture `width` x `height`: one
// field per pixel, each five backspaces and a four-column figure with "%".
inline std::string expectedProgress(int width, int height) {
  std::string text;
  for (int y = 0; y < height; ++y) {
    const std::string figure = std::to_string((static_cast<long long>(y) + 1) * 100 / height);
    std::string field = "\b\b\b\b\b" + figure + "%";
    field.insert(5, 4 - std::min<std::size_t>(figure.size(), 4), ' ');
    for (int x = 0; x < width; ++x) text += field;
  }
  return text;
}

// The progress fields of a pass as a terminal is sent them: one field for
// each new figure, the first of the pass included.
inline std::string expectedProgressOnScreen(int height) {
  const std::string oneARow = expectedProgress(1, height);
  constexpr std::size_t kFieldSize = 10;
  std::string text;
  for (std::size_t at = 0; at < oneARow.size(); at += kFieldSize) {
    const std::string field = oneARow.substr(at, kFieldSize);
    if (text.empty() || text.compare(text.size() - kFieldSize, kFieldSize, field) != 0) {
      text += field;
    }
  }
  return text;
}

// Everything from "Converting Image:" to the end of a conversion cycle; a
// script that is not written ends in the failure and its reason line.
inline std::string expectedConversion(int width, int height, bool alpha, bool written = true,
                                      const std::string& writeFailureLine = "") {
  std::string text = "{14}\nConverting Image:\t{15}" + expectedProgress(width, height) +
                     "{15}\b\b\b\bDone!         \n";
  if (alpha) text += "{3}Alpha Channel Detected!\n";
  text += "{14}Writing data to file:\t{15}";
  text += written ? "Done!\n" : expectedWriteFailure + writeFailureLine + "\n";
  return text;
}

// The transcript without its colour changes: what a redirected output holds.
inline std::string withoutColours(const std::string& transcript) {
  std::string text;
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    if (transcript[i] == '{') {
      const std::size_t close = transcript.find('}', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    text += transcript[i];
  }
  return text;
}

}  // namespace pixelvane

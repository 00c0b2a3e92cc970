// The image script built the plain way, all in memory, as a yardstick for
// the streaming writer: credit, width, the alpha line when any pixel has
// Alpha, then every pixel's " R G B A", top row first.
#pragma once

#include <string>
#include <vector>

#include "credit_line.h"

struct ReferencePixel {
  int red, green, blue, alpha;
};

inline std::string referenceScript(const std::vector<std::vector<ReferencePixel>>& rowsTopDown,
                                   const std::string& lineBreak = "\n") {
  bool alpha = false;
  std::string data = "imgdata = [ ";
  for (const auto& row : rowsTopDown) {
    for (const ReferencePixel& p : row) {
      alpha = alpha || p.alpha != 0;
      data += " " + std::to_string(p.red) + " " + std::to_string(p.green) + " " +
              std::to_string(p.blue) + " " + std::to_string(p.alpha);
    }
  }
  data += " ]";
  std::string script = creditLine + lineBreak + "imgwidth = " +
                       std::to_string(rowsTopDown.empty() ? 0 : rowsTopDown[0].size()) + lineBreak;
  if (alpha) script += "drawalpha = 1" + lineBreak;
  return script + data;
}

// Line breaks as a text-mode file gets them on the system under test.
#ifdef _WIN32
inline const std::string hostScriptLineBreak = "\r\n";
#else
inline const std::string hostScriptLineBreak = "\n";
#endif

// A script written out with LF line breaks, as the program writes it on the
// system under test: every LF becomes that system's line break.
inline std::string withHostLineBreaks(const std::string& script) {
  std::string text;
  for (const char c : script) {
    if (c == '\n') {
      text += hostScriptLineBreak;
    } else {
      text += c;
    }
  }
  return text;
}

// The image script built the plain way, all in memory, as a yardstick for
// the streaming writer: credit, width, the alpha line when any pixel has
// Alpha, then the data line with every pixel's " R G B A", top row first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "credit_line.h"

namespace pixelvane {

struct ReferencePixel {
  int red, green, blue, alpha;
};

// The lengths of the block contents the data line's form depends on: by
// default the game's own.
struct ReferenceLimits {
  std::size_t oneBlock = 16777215;    // the one block's content at most
  std::size_t concatBlock = 8388608;  // each block's content at most in a concat
};

// "(concat", a space and an item for each item, then ")".
inline std::string referenceConcat(const std::vector<std::string>& items) {
  std::string text = "(concat";
  for (const std::string& item : items) text += " " + item;
  return text + ")";
}

// The data line: one bracketed block while the text between "[" and "]"
// (a space, the groups, a space) is at most 16,777,215 bytes, the most the
// game's 24-bit block length holds. Otherwise blocks "[ ... ]", each filled
// with whole groups while its text between the brackets stays within
// 8,388,608 bytes, joined by concat. The game takes at most 25 arguments to
// a command, so while there are more than 25 items they are taken 25 at a
// time, each run becoming a concat of its own, and the data line is the
// concat of what is left.
inline std::string referenceDataLine(const std::string& groups,
                                     const std::vector<std::size_t>& groupSizes,
                                     const ReferenceLimits& limits = {}) {
  if (1 + groups.size() + 1 <= limits.oneBlock) return "imgdata = [ " + groups + " ]";
  std::vector<std::string> items;
  std::size_t blockStart = 0;  // where the block's groups start in `groups`
  std::size_t blockSize = 0;   // how long they are together
  for (const std::size_t size : groupSizes) {
    if (1 + blockSize + size + 1 > limits.concatBlock) {
      items.push_back("[ " + groups.substr(blockStart, blockSize) + " ]");
      blockStart += blockSize;
      blockSize = 0;
    }
    blockSize += size;
  }
  items.push_back("[ " + groups.substr(blockStart, blockSize) + " ]");
  while (items.size() > 25) {
    std::vector<std::string> runs;
    for (std::size_t start = 0; start < items.size(); start += 25) {
      const std::size_t end = std::min(items.size(), start + 25);
      runs.push_back(referenceConcat({items.begin() + static_cast<std::ptrdiff_t>(start),
                                      items.begin() + static_cast<std::ptrdiff_t>(end)}));
    }
    items = std::move(runs);
  }
  return "imgdata = " + referenceConcat(items);
}

inline std::string referenceScript(const std::vector<std::vector<ReferencePixel>>& rowsTopDown,
                                   const std::string& lineBreak = "\n",
                                   const ReferenceLimits& limits = {}) {
  bool alpha = false;
  std::string groups;
  std::vector<std::size_t> groupSizes;
  for (const auto& row : rowsTopDown) {
    for (const ReferencePixel& p : row) {
      alpha = alpha || p.alpha != 0;
      const std::string group = " " + std::to_string(p.red) + " " + std::to_string(p.green) + " " +
                                std::to_string(p.blue) + " " + std::to_string(p.alpha);
      groups += group;
      groupSizes.push_back(group.size());
    }
  }
  std::string script = creditLine + lineBreak + "imgwidth = " +
                       std::to_string(rowsTopDown.empty() ? 0 : rowsTopDown[0].size()) + lineBreak;
  if (alpha) script += "drawalpha = 1" + lineBreak;
  return script + referenceDataLine(groups, groupSizes, limits);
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

}  // namespace pixelvane

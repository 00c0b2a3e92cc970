// The data line of a script in a regular file, read in parts on every core.
//
// The line is cut at blanks into parts; a first pass counts each part's
// values and notes its brackets, the brackets of all parts are then checked
// in order against the rules the reader in order keeps, and a second pass
// parses each part's values into its own range of the picture. Only a plain,
// valid data line goes this way: anything else (a fault, a count that is no
// whole number of rows, more pixels than the limit, a file that changes)
// leaves the picture to the reader in order, which reads the whole line
// again and tells the fault's place and words as always.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "forward_reader.h"
#include "load_result.h"
#include "picture.h"
#include "row_source.h"
#include "script_detail.h"
#include "script_values.h"

namespace pixelvane::script_detail {

// How a data line is read in parts.
struct PartReading {
  // A line shorter than twice this (1 MiB) is read in order, as threads
  // would not pay for it. A longer one is cut into parts of at least a
  // quarter of it (128 KiB), up to 16 a thread, so that the threads stay
  // busy to the end and the rows handed over as the parts are parsed start
  // early: parts of at least 1 MiB, 4 a thread, took 1.3 times as long at
  // 1024², 1.06 at 4096².
  std::size_t partBytes = std::size_t{1} << 19;
  // The bytes read at once into each thread's window (at least 64). 64 KiB
  // reads as fast as larger windows, and keeps the windows of all threads
  // together near the size of the reader's one buffer in order, so that
  // reading in parts takes no more memory at its peak than reading in order.
  std::size_t chunkBytes = std::size_t{1} << 16;
  // The threads at most; 0 for one per processor.
  unsigned threads = 0;
  // Set when the picture came from the parts.
  bool used = false;
};

// A bracket, or the first line break, with the values that came before it
// in its part since the mark before.
struct Mark {
  char kind;  // '[', ']', '(' for "(concat", ')', or '\n' for a line break
  std::uint64_t valuesBefore;
};

struct Part {
  // File offsets; every part but the first starts at a blank, or at the
  // file's end (an empty part).
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // The first pass: the marks, and the values after the last of them.
  std::vector<Mark> marks;
  std::uint64_t valuesAfter = 0;
  std::uint64_t values = 0;  // all of the part's
  std::uint64_t digits = 0;  // the digits of all of its values
  // The second pass: the part's first value in the picture's bytes.
  std::uint64_t firstValue = 0;
};

// The brackets of all parts in order, under the rules of the reader in
// order: values only in a block, a block or a concat where an item may
// stand, at most kMaxConcatItems items in a concat, concats nested at most
// kMaxNesting deep, and after the line's closing bracket nothing but line
// breaks and blanks. take() is false for any other line; closed() is
// false for one not closed.
class LineShape {
 public:
  bool take(const Part& part);
  bool closed() const { return done_; }

 private:
  bool values(std::uint64_t count) const { return count == 0 || inBlock_; }
  bool bracket(char kind);

  bool inBlock_ = false;
  bool done_ = false;
  Nesting nesting_;
};

// A data line cut into parts and counted: the first pass finds each part's
// values and place, the second parses a part's values into the picture,
// part by part, on any thread. A line may be counted whole at once
// (count()), or cut first (cut()) and counted part by part while the parts
// before are parsed already (countPart(), placeNext(), finishPlacing()).
class CountedLine {
 public:
  // Cuts the data line that starts at file offset `from` into parts and
  // counts them on threads; nothing where the parts do not read the line
  // (the reader in order then does).
  static std::optional<CountedLine> count(const FileRanges& file, std::uint64_t from,
                                          const ScriptHead& head, std::uint64_t maxPixels,
                                          const PartReading& how);
  // Only cuts the line into parts, none of them counted yet; nothing where
  // the line is too short for two parts, or a share has no blank near it.
  static std::optional<CountedLine> cut(const FileRanges& file, std::uint64_t from,
                                        const ScriptHead& head, std::uint64_t maxPixels,
                                        const PartReading& how);

  // The first pass over part `part`, once for each part, on any thread;
  // false where the part holds anything the parts do not read.
  bool countPart(std::size_t part);
  // The same pass into `into`, apart from the line, so that two threads may
  // count one part; takeCount() then keeps one of their counts, once.
  bool countPart(std::size_t part, Part& into) const;
  void takeCount(std::size_t part, Part&& counted);
  // Places the first part counted but not yet placed after the parts before
  // it, its brackets checked in order: the parts are placed one at a time,
  // from the first, each after countPart() has counted it. False where the
  // brackets break the reader's rules, or the values pass the limit.
  bool placeNext();
  // The parts placed so far, and the values in them.
  std::size_t placed() const { return placed_; }
  std::uint64_t placedValues() const { return values_; }
  // After the last part is placed: whether the line is closed and its
  // values are whole rows, at least one. Then values(), digits() and
  // height() hold.
  bool finishPlacing();
  // The line's bytes, from its start to the end of the file.
  std::uint64_t lineBytes() const { return size_ - cut_.front().begin; }
  // A part's bytes, and those of its values' text, one blank before each
  // value's digits, once counted.
  std::uint64_t partBytes(std::size_t part) const { return cut_[part].end - cut_[part].begin; }
  std::uint64_t partText(std::size_t part) const { return cut_[part].values + cut_[part].digits; }
  // The values there can be at most: within the limit, and no more than
  // one in every two bytes of the file after the line's start.
  std::uint64_t mostValues() const { return mostValues_; }

  std::size_t parts() const { return cut_.size(); }
  // The threads the parts are read on at most.
  unsigned threads() const { return threads_; }
  // The values of the whole line, whole rows of the script's width, and the
  // digits they are written with.
  std::uint64_t values() const { return values_; }
  std::uint64_t digits() const { return digits_; }
  int height(int width) const {
    // Rows never pass the limit, which fits an int.
    return static_cast<int>(values_ / (4 * static_cast<std::uint64_t>(width)));
  }
  // The first value of part `part` in the line, and the one after its last.
  std::uint64_t firstValue(std::size_t part) const { return cut_[part].firstValue; }
  std::uint64_t endValue(std::size_t part) const {
    return cut_[part].firstValue + cut_[part].values;
  }

  // The second pass over part `part`: its values into its range of the
  // picture's `bytes` (values() of them in all), with Alpha 0 where the
  // script has no alpha line. False where the part holds a value the
  // reader in order would not take, or does not fill its range exactly.
  // `alpha` tells whether, with the alpha line, a pixel of the part has an
  // Alpha other than 0.
  bool parse(std::size_t part, std::uint8_t* bytes, bool& alpha) const;
  // The second pass over every part, on up to threads() threads.
  bool parseAll(std::uint8_t* bytes) const;

  // Whether the file has grown since it was counted.
  bool grown() const;

 private:
  CountedLine(const FileRanges& file, std::size_t chunkBytes, unsigned threads, bool drawAlpha)
      : file_(&file), chunkBytes_(chunkBytes), threads_(threads), drawAlpha_(drawAlpha) {}

  const FileRanges* file_;
  std::size_t chunkBytes_;
  unsigned threads_;
  bool drawAlpha_;
  std::vector<Part> cut_;
  LineShape shape_;
  std::size_t placed_ = 0;
  std::uint64_t width_ = 1;
  std::uint64_t mostValues_ = 0;
  std::uint64_t values_ = 0;
  std::uint64_t digits_ = 0;
  std::uint64_t size_ = 0;  // the file's size when cut
};

// Reads the data line that starts at file offset `from`, and what follows
// it, into `picture`, with Alpha 0 everywhere when the head has no alpha
// line; true when it did. False, with nothing in `picture`, leaves the line
// to the reader in order.
bool readDataLineInParts(const FileRanges& file, std::uint64_t from, const ScriptHead& head,
                         std::uint64_t maxPixels, PartReading& how, Picture& picture);

// readScriptRows() with the parts as `how` says.
OpenedRows readScriptRows(ForwardReader& source, const LoadOptions& options,
                          const PartReading& how);

// Reads the image script that `source` holds from offset 0, as
// readImageScript() does, reading its data line in parts as `how` says
// where `source` reads a file at offsets.
LoadResult readImageScript(ForwardReader& source, const LoadOptions& options, PartReading& how);

}  // namespace pixelvane::script_detail

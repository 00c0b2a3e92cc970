// The text of an image script, inside the script room: a Sauerbraten script
// that echoes a credit line and sets the picture's width, an optional alpha
// switch and one list with the red, green, blue and alpha values of every
// pixel. Other rooms write scripts through script_writer.h.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

namespace pixelvane {

// The game keeps the length of a bracketed block in 24 bits: a longer block
// wraps around, and the rest of its text runs as code. So the data line is
// one block, "imgdata = [ " + groups + " ]", only while the block's content
// (the bytes between "[" and "]": a space, the groups, a space) stays within
// kBlockContentLimit. A longer data line joins several blocks with the game's
// own concat command:
//   "imgdata = (concat [ " + groups + " ] [ " + groups + " ])"
// Each block takes the next groups for as long as its content (again a space,
// its groups, a space) stays within kConcatBlockLimit, well inside the game's
// limit, and no group is split. concat joins its blocks with spaces, so the
// game gets the same list of values either way.
inline constexpr std::size_t kBlockContentLimit = (std::size_t{1} << 24) - 1;
inline constexpr std::size_t kConcatBlockLimit = std::size_t{1} << 23;

// The game hands a command at most 25 arguments and drops the rest without a
// word. A data line of more blocks than that nests its concats: the blocks
// are taken 25 at a time, in order, each such run (the last may be shorter)
// becoming a concat of its own, and again while more than 25 items are left;
// the data line is the concat of what remains. 27 blocks give
//   "imgdata = (concat (concat [ ... ] ...25 blocks... [ ... ]) (concat [ ... ] [ ... ]))"
inline constexpr std::size_t kMaxConcatArguments = 25;

// The lengths that choose the data line's form and split it into blocks.
// The game's own are the only ones a script is written with; smaller ones
// let a test reach many blocks with a small picture.
struct BlockLimits {
  std::size_t oneBlock = kBlockContentLimit;    // the most content of a one-block line
  std::size_t concatBlock = kConcatBlockLimit;  // the most content of a block of a concat
};

inline constexpr BlockLimits kGameBlockLimits{};

// How many levels of concat a line of `blocks` blocks nests inside the one
// that holds the whole data line: 0 up to 25 blocks, 1 up to 625, and so on.
std::size_t concatNesting(std::uint64_t blocks);

// The texts of a data line around and between its blocks.
class DataLineForm {
 public:
  // "imgdata = [ " + groups + " ]": one block, which no group ever breaks.
  static DataLineForm oneBlock();
  // A concat of blocks of at most `blockLimit` bytes of content, with
  // `nesting` levels of concat inside the outer one (concatNesting).
  static DataLineForm concat(std::size_t nesting, std::size_t blockLimit);
  // The one-block line, with its groups counted into the blocks of a
  // concat of `blockLimit` bytes: its breaks write nothing. For a writer
  // that does not know yet which of the two its line is.
  static DataLineForm unbrokenConcat(std::size_t blockLimit);

  std::string_view opening() const { return opening_; }   // up to the first group
  std::string_view closing() const { return closing_; }   // after the last; the file ends here
  std::size_t blockLimit() const { return blockLimit_; }  // the most content a block may take
  // The levels of concat inside the outer one; 0 for one block.
  std::size_t nesting() const { return breaks_.size() - 1; }

  // What goes between block `block` (0 = the first) and the next: the end of
  // the block, the end of every concat that ends with it, and the start of
  // as many concats and the next block.
  std::string_view blockBreak(std::uint64_t block) const;

 private:
  DataLineForm(std::string opening, std::string closing, std::vector<std::string> breaks,
               std::size_t blockLimit);

  std::string opening_;
  std::string closing_;
  std::vector<std::string> breaks_;  // by the number of concats that end at a break
  std::size_t blockLimit_;
};

// Everything before the first pixel group: the credit line, the width line,
// the alpha line when `drawAlpha` is set, and the opening of the data line.
std::string scriptOpening(int width, bool drawAlpha, std::string_view lineBreak,
                          const DataLineForm& form = DataLineForm::oneBlock());

// The most bytes one pixel group takes: four times a space and three digits.
inline constexpr std::size_t kMaxGroupSize = 16;

// A space followed by the decimal digits of one channel value, packed for
// joining in registers: the text's bytes in the low 32 bits (first byte
// lowest, unused bytes zero) and its length in bits from bit 32 up.
using ChannelCode = std::uint64_t;

inline constexpr std::uint64_t kChannelTextMask = 0xFFFFFFFFu;

namespace script_writer_detail {
constexpr std::array<ChannelCode, 256> makeChannelCodes() {
  std::array<ChannelCode, 256> codes{};
  for (unsigned value = 0; value < 256; ++value) {
    std::array<unsigned, 4> bytes{' ', 0, 0, 0};
    std::size_t at = 1;
    if (value >= 100) bytes[at++] = '0' + value / 100;
    if (value >= 10) bytes[at++] = '0' + value / 10 % 10;
    bytes[at++] = '0' + value % 10;
    ChannelCode code = ChannelCode{at * 8} << 32;
    for (std::size_t n = 0; n < 4; ++n) code |= ChannelCode{bytes[n]} << (8 * n);
    codes[value] = code;
  }
  return codes;
}
}  // namespace script_writer_detail

inline constexpr std::array<ChannelCode, 256> kChannelCodes =
    script_writer_detail::makeChannelCodes();

// The length of one channel's text, a space and its digits.
constexpr std::size_t channelLength(ChannelCode code) {
  return static_cast<std::size_t>(code >> 35);
}

// The length of a pixel's group.
inline std::size_t groupLength(const Pixel& pixel) {
  return channelLength(kChannelCodes[pixel.red]) + channelLength(kChannelCodes[pixel.green]) +
         channelLength(kChannelCodes[pixel.blue]) + channelLength(kChannelCodes[pixel.alpha]);
}

// Writes one pixel group (" R G B A") at `out`, which must have room for
// kMaxGroupSize bytes, and returns the end of what was written. Red and green
// are joined into one 8-byte word, blue and alpha into another, so a group
// costs two stores; the bytes past each word's text are overwritten next.
inline char* appendPixelGroup(char* out, const Pixel& pixel) {
  const auto put = [&out](ChannelCode first, ChannelCode second) {
    const unsigned firstBits = static_cast<unsigned>(first >> 32);
    const std::uint64_t word =
        (first & kChannelTextMask) | ((second & kChannelTextMask) << firstBits);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &word, 8);
    } else {
      for (std::size_t n = 0; n < 8; ++n) out[n] = static_cast<char>((word >> (8 * n)) & 0xFFu);
    }
    out += (firstBits + static_cast<unsigned>(second >> 32)) / 8;
  };
  put(kChannelCodes[pixel.red], kChannelCodes[pixel.green]);
  put(kChannelCodes[pixel.blue], kChannelCodes[pixel.alpha]);
  return out;
}

// What the script's opening depends on, found in one scan of the picture.
struct PictureScan {
  // The alpha switch is set when any pixel has an Alpha other than 0.
  bool drawAlpha = false;
  // The length of all pixel groups together, which chooses the data line's form.
  std::uint64_t groupBytes = 0;
};

// A picture of at least two parts of this many pixels is scanned in parts
// on threads of their own, so that starting a thread (tens of
// microseconds) pays.
inline constexpr std::size_t kScanPartPixels = std::size_t{1} << 18;

// The scan of the whole picture, in parts of at least `partPixels` pixels
// on up to eight threads where it is large enough; the parts' sums are the
// scan of the rows in order.
PictureScan scanPicture(const Picture& picture, std::size_t partPixels = kScanPartPixels);

// The length of a row's groups, found without writing a digit.
std::uint64_t rowGroupBytes(std::span<const Pixel> row);

// The count of the blocks of at most `blockLimit` bytes of content that the
// concat form splits groups into, each block taking groups while they fit,
// kept as the rows come one after the other. `blockLimit` must hold at least
// one group (kMaxGroupSize + 2).
class ConcatBlockCount {
 public:
  explicit ConcatBlockCount(std::size_t blockLimit);

  // The next row, whose groups take `rowBytes` bytes (rowGroupBytes).
  void addRow(std::span<const Pixel> row, std::uint64_t rowBytes) {
    // A row that fits the block whole is taken whole; only in the rows where
    // a block ends is each group looked at.
    if (content_ + rowBytes + 1 <= blockLimit_) {
      content_ += rowBytes;
      return;
    }
    addRowByGroups(row);
  }

  std::uint64_t blocks() const { return blocks_; }

 private:
  void addRowByGroups(std::span<const Pixel> row);

  std::uint64_t blockLimit_;
  std::uint64_t blocks_ = 1;
  // The content of the block being counted: the space after its "[" and
  // its groups so far.
  std::uint64_t content_ = 1;
};

// How many blocks of at most `blockLimit` bytes of content the concat form
// splits the picture's groups into (ConcatBlockCount over every row).
std::uint64_t countConcatBlocks(const Picture& picture, std::size_t blockLimit);

// The form of the picture's data line, from the groups' length in its scan.
// The concat form's nesting needs the number of blocks; the length alone
// bounds it closely (every block but the last is full to within one group),
// and the blocks are counted only in the rare case that the bounds fall on
// two sides of a nesting step.
DataLineForm dataLineForm(const Picture& picture, std::uint64_t groupBytes,
                          const BlockLimits& limits = kGameBlockLimits);

// Whether groups of `groupBytes` bytes in all leave the nesting of their
// concat open: the bounds on the number of their blocks fall on two sides
// of a nesting step, and only the count of the blocks tells.
bool concatNestingOpen(std::uint64_t groupBytes, const BlockLimits& limits = kGameBlockLimits);

// The same form, for groups whose concat blocks of limits.concatBlock bytes
// have been counted where concatNestingOpen() (`blocks`, as
// countConcatBlocks gives them); elsewhere `blocks` is not looked at.
DataLineForm dataLineForm(std::uint64_t groupBytes, std::optional<std::uint64_t> blocks,
                          const BlockLimits& limits = kGameBlockLimits);

// The fewest bytes a pixel group takes, " 0 0 0 0", and the most one with
// Alpha 0 takes, " 255 255 255 0".
inline constexpr std::size_t kMinGroupSize = 8;
inline constexpr std::size_t kMaxOpaqueGroupSize = 14;

// The form of the data line of `pixels` pixels that all have Alpha 0, when
// their number alone decides it: whatever their values, the groups take 8
// to 14 bytes each, and the form dataLineForm() gives for every length in
// those bounds is the same. Nothing when two lengths within them give two
// forms (one block or concat, or two nestings of concat).
std::optional<DataLineForm> opaqueDataLineForm(std::uint64_t pixels,
                                               const BlockLimits& limits = kGameBlockLimits);

// Where the bounds of the groups of `pixels` pixels that all have Alpha 0
// leave only the nesting of their concat open, between two levels next to
// each other: the lower level. Nothing where the form is settled, or where
// one block and a concat are both possible.
std::optional<std::size_t> opaqueNestingStep(std::uint64_t pixels,
                                             const BlockLimits& limits = kGameBlockLimits);

// Whether the bounds of the groups of `pixels` pixels that all have Alpha
// 0 leave open only whether their line is one block or a concat, the
// concat not nested.
bool opaqueBlockOrConcatOpen(std::uint64_t pixels, const BlockLimits& limits = kGameBlockLimits);

// The blocks a concat of `nesting` levels holds at most: 25 for none, 625
// for one, and so on.
std::uint64_t mostBlocksAtNesting(std::size_t nesting);

}  // namespace pixelvane

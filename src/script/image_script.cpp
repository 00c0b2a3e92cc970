#include "image_script.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace pixelvane {

std::size_t concatNesting(std::uint64_t blocks) {
  std::size_t nesting = 0;
  for (; blocks > kMaxConcatArguments; ++nesting) {
    blocks = (blocks + kMaxConcatArguments - 1) / kMaxConcatArguments;
  }
  return nesting;
}

DataLineForm::DataLineForm(std::string opening, std::string closing,
                           std::vector<std::string> breaks, std::size_t blockLimit)
    : opening_(std::move(opening)),
      closing_(std::move(closing)),
      breaks_(std::move(breaks)),
      blockLimit_(blockLimit) {}

DataLineForm DataLineForm::oneBlock() {
  return {"imgdata = [ ", " ]", {" ] [ "}, std::numeric_limits<std::size_t>::max()};
}

DataLineForm DataLineForm::concat(std::size_t nesting, std::size_t blockLimit) {
  // A concat is "(concat", a space and an item for each item, and ")"; a
  // block is "[ " + groups + " ]".
  std::string opening = "imgdata = (concat";
  std::string closing = " ]";
  for (std::size_t level = 0; level < nesting; ++level) {
    opening += " (concat";
    closing += ")";
  }
  opening += " [ ";
  closing += ")";
  std::vector<std::string> breaks;
  for (std::size_t ended = 0; ended <= nesting; ++ended) {
    std::string text = " ]";
    text.append(ended, ')');
    text += " ";
    for (std::size_t level = 0; level < ended; ++level) text += "(concat ";
    text += "[ ";
    breaks.push_back(std::move(text));
  }
  return {std::move(opening), std::move(closing), std::move(breaks), blockLimit};
}

DataLineForm DataLineForm::unbrokenConcat(std::size_t blockLimit) {
  DataLineForm form = oneBlock();
  form.blockLimit_ = blockLimit;
  form.breaks_ = {""};
  return form;
}

std::string_view DataLineForm::blockBreak(std::uint64_t block) const {
  // The concat of level k (1 = the innermost) holds 25^k blocks, so after
  // block n as many end as 25 divides n + 1, up to the nesting.
  std::uint64_t done = block + 1;
  std::size_t ended = 0;
  while (ended + 1 < breaks_.size() && done % kMaxConcatArguments == 0) {
    done /= kMaxConcatArguments;
    ++ended;
  }
  return breaks_[ended];
}

std::string scriptOpening(int width, bool drawAlpha, std::string_view lineBreak,
                          const DataLineForm& form) {
  std::string text =
      "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\"";
  text += lineBreak;
  text += "imgwidth = ";
  text += std::to_string(width);
  text += lineBreak;
  if (drawAlpha) {
    text += "drawalpha = 1";
    text += lineBreak;
  }
  text += form.opening();
  return text;
}

// The length of a row's groups, found without writing a digit: a channel's
// text is a space and one digit, one more from 10 on and another from 100
// on. Counted over the row's bytes, all four channels alike, in a loop the
// compiler turns into vector compares.
std::uint64_t rowGroupBytes(std::span<const Pixel> row) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
  const std::size_t count = row.size() * sizeof(Pixel);
  // The counts are kept in one byte per stretch of at most 127 bytes (two
  // a byte at most), so that the compares need no widening.
  std::uint64_t extraDigits = 0;
  for (std::size_t n = 0; n < count;) {
    const std::size_t end = std::min(count, n + 112);
    unsigned char stretch = 0;
    for (; n < end; ++n) {
      stretch = static_cast<unsigned char>(stretch + (bytes[n] > 9) + (bytes[n] > 99));
    }
    extraDigits += stretch;
  }
  return 2 * count + extraDigits;
}

namespace {

// No more parts than this are scanned at once, nor more than the machine
// has cores, so that the scan leaves cores to the machine's other work.
constexpr std::size_t kMostScanParts = 8;

// The scan of rows `first` to `end`, row by row while each row is in the
// cache: the alpha switch by the picture's rule, looked for only until a
// pixel has it, and the total of the groups.
PictureScan scanRows(const Picture& picture, int first, int end) {
  PictureScan scan;
  for (int y = first; y < end; ++y) {
    const std::span<const Pixel> row = picture.row(y);
    scan.drawAlpha = scan.drawAlpha || anyAlpha(row);
    scan.groupBytes += rowGroupBytes(row);
  }
  return scan;
}

}  // namespace

PictureScan scanPicture(const Picture& picture, std::size_t partPixels) {
  // The groups' total is the data line's exact length. A large picture is
  // scanned in parts of rows on threads of their own: one thread waits on
  // the memory of a picture far larger than its cache.
  const int height = picture.height();
  const std::size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
  const std::size_t parts =
      std::min({picture.pixels().size() / std::max<std::size_t>(partPixels, 1), kMostScanParts,
                cores, static_cast<std::size_t>(height)});
  if (parts < 2) return scanRows(picture, 0, height);
  const auto bounds = [&](std::size_t part) {
    return static_cast<int>(static_cast<std::size_t>(height) * part / parts);
  };
  std::vector<PictureScan> scans(parts);
  {
    std::vector<std::jthread> threads;
    threads.reserve(parts - 1);
    std::size_t started = 1;
    try {
      for (; started < parts; ++started) {
        threads.emplace_back([&, part = started] {
          scans[part] = scanRows(picture, bounds(part), bounds(part + 1));
        });
      }
    } catch (const std::system_error&) {
      // Fewer threads than parts: this one scans the parts left over.
    }
    for (std::size_t part = started; part < parts; ++part) {
      scans[part] = scanRows(picture, bounds(part), bounds(part + 1));
    }
    scans[0] = scanRows(picture, 0, bounds(1));
  }
  PictureScan scan;
  for (const PictureScan& part : scans) {
    scan.drawAlpha = scan.drawAlpha || part.drawAlpha;
    scan.groupBytes += part.groupBytes;
  }
  return scan;
}

ConcatBlockCount::ConcatBlockCount(std::size_t blockLimit) : blockLimit_(blockLimit) {
  assert(blockLimit >= kMaxGroupSize + 2 && "a block must hold one pixel group");
}

void ConcatBlockCount::addRowByGroups(std::span<const Pixel> row) {
  // The same rule as the conversion pass: a group that would take the block's
  // content (the space after "[", the groups, the space before "]") past
  // the limit starts the next block.
  for (const Pixel& pixel : row) {
    const std::size_t length = groupLength(pixel);
    if (content_ + length + 1 > blockLimit_) {
      ++blocks_;
      content_ = 1;
    }
    content_ += length;
  }
}

std::uint64_t countConcatBlocks(const Picture& picture, std::size_t blockLimit) {
  ConcatBlockCount count(blockLimit);
  for (int y = 0; y < picture.height(); ++y) {
    const std::span<const Pixel> row = picture.row(y);
    count.addRow(row, rowGroupBytes(row));
  }
  return count.blocks();
}

namespace {

// The fewest and the most blocks of a concat of `groupBytes` bytes of
// groups: a block holds at most limit - 2 bytes of groups, and every block
// but the last ended because the next group, at most kMaxGroupSize bytes,
// did not fit, so it holds more than limit - 2 - kMaxGroupSize.
std::uint64_t fewestBlocks(std::uint64_t groupBytes, std::uint64_t limit) {
  return (groupBytes + limit - 3) / (limit - 2);
}
std::uint64_t mostBlocks(std::uint64_t groupBytes, std::uint64_t limit) {
  return 1 + (groupBytes - 1) / (limit - 1 - kMaxGroupSize);
}

}  // namespace

std::optional<DataLineForm> opaqueDataLineForm(std::uint64_t pixels, const BlockLimits& limits) {
  const std::uint64_t least = pixels * kMinGroupSize;
  const std::uint64_t most = pixels * kMaxOpaqueGroupSize;
  if (most + 2 <= limits.oneBlock) return DataLineForm::oneBlock();
  if (least + 2 <= limits.oneBlock) return std::nullopt;
  // Both lengths and all between take the concat form; the blocks of any
  // of them lie between the fewest of the shortest and the most of the
  // longest.
  const std::uint64_t limit = limits.concatBlock;
  assert(limit >= kMaxGroupSize + 2 && "a block must hold one pixel group");
  const std::size_t nesting = concatNesting(fewestBlocks(least, limit));
  if (concatNesting(mostBlocks(most, limit)) != nesting) return std::nullopt;
  return DataLineForm::concat(nesting, limits.concatBlock);
}

std::optional<std::size_t> opaqueNestingStep(std::uint64_t pixels, const BlockLimits& limits) {
  const std::uint64_t least = pixels * kMinGroupSize;
  const std::uint64_t most = pixels * kMaxOpaqueGroupSize;
  if (least + 2 <= limits.oneBlock) return std::nullopt;
  const std::size_t lower = concatNesting(fewestBlocks(least, limits.concatBlock));
  if (concatNesting(mostBlocks(most, limits.concatBlock)) != lower + 1) return std::nullopt;
  return lower;
}

bool opaqueBlockOrConcatOpen(std::uint64_t pixels, const BlockLimits& limits) {
  const std::uint64_t least = pixels * kMinGroupSize;
  const std::uint64_t most = pixels * kMaxOpaqueGroupSize;
  return least + 2 <= limits.oneBlock && most + 2 > limits.oneBlock &&
         concatNesting(mostBlocks(most, limits.concatBlock)) == 0;
}

std::uint64_t mostBlocksAtNesting(std::size_t nesting) {
  std::uint64_t blocks = kMaxConcatArguments;
  for (std::size_t level = 0; level < nesting; ++level) blocks *= kMaxConcatArguments;
  return blocks;
}

DataLineForm dataLineForm(const Picture& picture, std::uint64_t groupBytes,
                          const BlockLimits& limits) {
  if (groupBytes + 2 <= limits.oneBlock) return DataLineForm::oneBlock();
  const std::uint64_t limit = limits.concatBlock;
  assert(limit >= kMaxGroupSize + 2 && "a block must hold one pixel group");
  const std::uint64_t fewest = fewestBlocks(groupBytes, limit);
  const std::uint64_t most = mostBlocks(groupBytes, limit);
  std::size_t nesting = concatNesting(fewest);
  if (concatNesting(most) != nesting) {
    nesting = concatNesting(countConcatBlocks(picture, limits.concatBlock));
  }
  return DataLineForm::concat(nesting, limits.concatBlock);
}

bool concatNestingOpen(std::uint64_t groupBytes, const BlockLimits& limits) {
  if (groupBytes + 2 <= limits.oneBlock) return false;
  const std::uint64_t limit = limits.concatBlock;
  return concatNesting(fewestBlocks(groupBytes, limit)) !=
         concatNesting(mostBlocks(groupBytes, limit));
}

DataLineForm dataLineForm(std::uint64_t groupBytes, std::optional<std::uint64_t> blocks,
                          const BlockLimits& limits) {
  if (groupBytes + 2 <= limits.oneBlock) return DataLineForm::oneBlock();
  const std::uint64_t limit = limits.concatBlock;
  if (!concatNestingOpen(groupBytes, limits)) {
    return DataLineForm::concat(concatNesting(fewestBlocks(groupBytes, limit)), limit);
  }
  assert(blocks && "the blocks are counted where the length leaves the nesting open");
  return DataLineForm::concat(concatNesting(blocks.value_or(1)), limit);
}

}  // namespace pixelvane

#include "script_length.h"

#include "script_plan.h"

namespace pixelvane {

static_assert(kMostScriptBytesPerPixel == kMaxGroupSize);
static_assert(channelLength(kChannelCodes[0]) * 4 == kLeastScriptBytesPerPixel);

namespace {

// Everything but the groups and the breaks between blocks.
std::uint64_t fixedLength(const Picture& picture, const PictureScan& scan, const DataLineForm& form,
                          std::string_view lineBreak) {
  return scriptOpening(picture.width(), scan.drawAlpha, lineBreak, form).size() +
         form.closing().size();
}

// The length of the breaks between `blocks` blocks.
std::uint64_t breaksLength(const DataLineForm& form, std::uint64_t blocks) {
  std::uint64_t bytes = 0;
  for (std::uint64_t block = 0; block + 1 < blocks; ++block) bytes += form.blockBreak(block).size();
  return bytes;
}

}  // namespace

std::optional<std::uint64_t> lengthPastGameLimit(const Picture& picture, const PictureScan& scan,
                                                 const DataLineForm& form,
                                                 std::string_view lineBreak, std::uint64_t limit) {
  const std::uint64_t fixed = fixedLength(picture, scan, form, lineBreak);
  const auto fits = [limit](std::uint64_t bytes) { return bytes <= limit; };
  const std::size_t blockLimit = form.blockLimit();
  const bool concat = scan.groupBytes + 2 > blockLimit;
  if (!concat) {
    const std::uint64_t bytes = fixed + scan.groupBytes;
    if (fits(bytes)) return std::nullopt;
    return bytes;
  }
  // Every block but the last holds more than limit - 2 - kMaxGroupSize bytes
  // of groups, and no break is longer than the opening and the closing
  // together, which hold the start and the end of every concat.
  const std::uint64_t mostBlocks = 1 + (scan.groupBytes - 1) / (blockLimit - 1 - kMaxGroupSize);
  const std::uint64_t longestBreak = form.opening().size() + form.closing().size();
  if (fits(fixed + scan.groupBytes + (mostBlocks - 1) * longestBreak)) return std::nullopt;
  const std::uint64_t bytes =
      fixed + scan.groupBytes + breaksLength(form, countConcatBlocks(picture, blockLimit));
  if (fits(bytes)) return std::nullopt;
  return bytes;
}

bool opaqueScriptLoads(int width, std::uint64_t pixels, const DataLineForm& form,
                       std::string_view lineBreak, std::uint64_t limit) {
  const std::uint64_t fixed =
      scriptOpening(width, false, lineBreak, form).size() + form.closing().size();
  const std::uint64_t most = pixels * kMaxOpaqueGroupSize;
  const std::size_t blockLimit = form.blockLimit();
  if (most + 2 <= blockLimit) return fixed + most <= limit;
  // As lengthPastGameLimit bounds the breaks: at most this many blocks, and
  // no break longer than the opening and the closing together.
  const std::uint64_t mostBlocks = 1 + (most - 1) / (blockLimit - 1 - kMaxGroupSize);
  const std::uint64_t longestBreak = form.opening().size() + form.closing().size();
  return fixed + most + (mostBlocks - 1) * longestBreak <= limit;
}

bool anyScriptLoads(int width, std::uint64_t pixels, std::string_view lineBreak,
                    const BlockLimits& limits, std::uint64_t limit) {
  // The longest script of so many pixels: every group of the widest kind,
  // the alpha line, and as many blocks as such groups can make, each break
  // as long as the opening and the closing of the deepest concat they allow.
  const std::uint64_t most = pixels * kMaxGroupSize;
  const std::uint64_t blockLimit = limits.concatBlock;
  const std::uint64_t mostBlocks = 1 + (most - 1) / (blockLimit - 1 - kMaxGroupSize);
  const DataLineForm form = DataLineForm::concat(concatNesting(mostBlocks), limits.concatBlock);
  const std::uint64_t fixed =
      scriptOpening(width, true, lineBreak, form).size() + form.closing().size();
  const std::uint64_t longestBreak = form.opening().size() + form.closing().size();
  return fixed + most + (mostBlocks - 1) * longestBreak <= limit;
}

bool neverLoads(std::uint64_t pixels) { return !gameCanLoad(pixels * kLeastScriptBytesPerPixel); }

std::string groupedDigits(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, 1, ',');
  }
  return digits;
}

std::string pastGameLimitText(std::uint64_t scriptBytes) {
  return groupedDigits(scriptBytes) + " bytes, more than the game loads (" +
         groupedDigits(kGameLoadLimit) + ")";
}

}  // namespace pixelvane

// The GIF reader on Windows: the Windows Imaging Component decodes the first
// image, the codec Explorer itself uses. The blocks are walked first by our
// own rules, as giflib reads them on Linux: the screen, the first image's
// place, palettes and transparent index, the frame count, and whether the
// first image is whole. The decoder gets the file up to the end of the first
// image, and its palette indices are placed on the canvas as on Linux.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "gif_detail.h"
#include "gif_reader.h"
#include "wic_decoder.h"

namespace pixelvane {

namespace {

using gif_detail::GifFacts;
using gif_detail::Placement;

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kControl = 0xF9;

// What the walk learns of the file.
struct Walked {
  std::vector<std::uint8_t> bytes;  // the file up to the end of the first image
  Placement image;
  bool globalPalette = false;
  bool localPalette = false;
  int transparent = -1;
};

class Walk {
 public:
  Walk(ForwardReader& source, std::vector<std::uint8_t>* keep) : source_(source), keep_(keep) {}

  // Reads `count` bytes, kept when the walk keeps them; false at the end.
  bool take(std::size_t count, std::uint8_t* into = nullptr) {
    std::array<std::uint8_t, 256> scratch{};
    std::uint8_t* const out = into != nullptr ? into : scratch.data();
    if (source_.read(out, count) < count) return false;
    if (keep_ != nullptr) keep_->insert(keep_->end(), out, out + count);
    return true;
  }
  // Reads sub-blocks up to the empty one; the first one's bytes go to `first`.
  bool subBlocks(std::array<std::uint8_t, 256>* first = nullptr) {
    for (bool isFirst = true;; isFirst = false) {
      std::uint8_t length = 0;
      if (!take(1, &length)) return false;
      if (length == 0) return true;
      if (!take(length, isFirst && first != nullptr ? first->data() : nullptr)) return false;
    }
  }
  void stopKeeping() { keep_ = nullptr; }

 private:
  ForwardReader& source_;
  std::vector<std::uint8_t>* keep_;
};

std::uint32_t u16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }

std::size_t paletteBytes(std::uint8_t packed) {
  return (packed & 0x80) != 0 ? std::size_t{3} << ((packed & 7) + 1) : 0;
}

LoadCode walkToFirstImage(Walk& walk, GifFacts& facts, Walked& walked) {
  std::array<std::uint8_t, 13> head{};
  if (!walk.take(head.size(), head.data())) return LoadCode::GifTruncated;
  facts.screenWidth = u16(head.data() + 6);
  facts.screenHeight = u16(head.data() + 8);
  if (const LoadCode problem = gif_detail::screenProblem(facts); problem != LoadCode::Complete) {
    return problem;
  }
  walked.globalPalette = (head[10] & 0x80) != 0;
  if (!walk.take(paletteBytes(head[10]))) return LoadCode::GifTruncated;
  for (;;) {
    std::uint8_t kind = 0;
    if (!walk.take(1, &kind)) return LoadCode::GifTruncated;
    if (kind == kTrailer) return LoadCode::GifNoImage;
    if (kind == kExtension) {
      std::uint8_t label = 0;
      std::array<std::uint8_t, 256> first{};
      if (!walk.take(1, &label) || !walk.subBlocks(&first)) return LoadCode::GifTruncated;
      if (label == kControl) walked.transparent = (first[0] & 1) != 0 ? first[3] : -1;
      continue;
    }
    if (kind != kImage) {
      facts.detail = "an unknown block type";
      return LoadCode::GifBroken;
    }
    std::array<std::uint8_t, 9> desc{};
    if (!walk.take(desc.size(), desc.data())) return LoadCode::GifTruncated;
    walked.image = Placement{u16(desc.data()), u16(desc.data() + 2), u16(desc.data() + 4),
                             u16(desc.data() + 6)};
    walked.localPalette = (desc[8] & 0x80) != 0;
    if (!walked.localPalette && !walked.globalPalette) return LoadCode::GifNoPalette;
    std::uint8_t codeSize = 0;
    if (!walk.take(paletteBytes(desc[8])) || !walk.take(1, &codeSize) || !walk.subBlocks()) {
      return LoadCode::GifTruncated;
    }
    facts.frames = 1;
    return gif_detail::imageProblem(facts, walked.image);
  }
}

// Counts the images after the first; a block that does not read ends the
// count, as the first frame is all that is converted.
void countFrames(Walk& walk, GifFacts& facts) {
  for (;;) {
    std::uint8_t kind = 0;
    if (!walk.take(1, &kind)) return;
    if (kind == kExtension) {
      if (!walk.take(1) || !walk.subBlocks()) return;
    } else if (kind == kImage) {
      std::array<std::uint8_t, 9> desc{};
      if (!walk.take(desc.size(), desc.data()) || !walk.take(paletteBytes(desc[8])) ||
          !walk.take(1) || !walk.subBlocks()) {
        return;
      }
      ++facts.frames;
    } else {
      return;
    }
  }
}

LoadCode failed(HRESULT result, GifFacts& facts) {
  if (result == E_OUTOFMEMORY) return LoadCode::OutOfMemory;
  facts.detail = wic::errorText(result);
  return LoadCode::GifBroken;
}

// The palette's colours with the Alpha each gets; indices past it are black.
HRESULT colours(wic::OpenFile& open, int transparent, bool withAlpha,
                std::array<Pixel, 256>& out) {
  const std::uint8_t drawn = withAlpha ? 255 : 0;
  out.fill(Pixel{0, 0, 0, drawn});
  wic::Com<IWICPalette> palette;
  HRESULT result = open.factory->CreatePalette(palette.out());
  if (SUCCEEDED(result)) result = open.frame->CopyPalette(palette.get());
  std::array<WICColor, 256> argb{};
  UINT count = 0;
  if (SUCCEEDED(result)) result = palette->GetColors(256, argb.data(), &count);
  if (FAILED(result)) return result;
  for (UINT n = 0; n < count && n < 256; ++n) {
    out[n] = Pixel{static_cast<std::uint8_t>(argb[n] >> 16), static_cast<std::uint8_t>(argb[n] >> 8),
                   static_cast<std::uint8_t>(argb[n]), drawn};
  }
  if (transparent >= 0) out[static_cast<std::size_t>(transparent)].alpha = 0;
  return S_OK;
}

}  // namespace

LoadCode gif_detail::decodeWithCodec(ForwardReader& source, GifFacts& facts, Picture& picture) {
  Walked walked;
  Walk walk(source, &walked.bytes);
  if (const LoadCode problem = walkToFirstImage(walk, facts, walked);
      problem != LoadCode::Complete) {
    return problem;
  }
  walked.bytes.push_back(kTrailer);
  walk.stopKeeping();
  countFrames(walk, facts);

  wic::OpenFile open;
  HRESULT result = wic::open(walked.bytes.data(), walked.bytes.size(), open);
  if (FAILED(result)) return failed(result, facts);
  UINT width = 0;
  UINT height = 0;
  WICPixelFormatGUID format{};
  result = open.frame->GetSize(&width, &height);
  if (SUCCEEDED(result)) result = open.frame->GetPixelFormat(&format);
  if (FAILED(result)) return failed(result, facts);
  const Placement& image = walked.image;
  if (width != image.width || height != image.height ||
      IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed) == 0) {
    facts.detail = "the system's decoder gives the first image otherwise";
    return LoadCode::GifBroken;
  }
  const bool withAlpha = walked.transparent >= 0 || leavesGaps(facts, image);
  std::array<Pixel, 256> palette{};
  result = colours(open, walked.transparent, withAlpha, palette);
  if (FAILED(result)) return failed(result, facts);

  std::vector<std::uint8_t> indices(std::size_t{width} * height);
  if (!indices.empty()) {
    const WICRect rect{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    result = open.frame->CopyPixels(&rect, width, static_cast<UINT>(indices.size()), indices.data());
    if (FAILED(result)) return failed(result, facts);
  }
  std::optional<Picture> made = Picture::unfilled(static_cast<int>(facts.screenWidth),
                                                  static_cast<int>(facts.screenHeight));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  if (withAlpha) std::fill(picture.pixels().begin(), picture.pixels().end(), Pixel{0, 0, 0, 0});
  const std::uint32_t shownWidth =
      image.left < facts.screenWidth ? std::min(image.width, facts.screenWidth - image.left) : 0;
  Pixel* const first = picture.pixels().data();
  for (std::uint32_t y = 0; y < image.height && image.top + y < facts.screenHeight; ++y) {
    const std::uint8_t* const in = indices.data() + std::size_t{y} * image.width;
    Pixel* const out = first + std::size_t{image.top + y} * facts.screenWidth + image.left;
    for (std::uint32_t x = 0; x < shownWidth; ++x) out[x] = palette[in[x]];
  }
  return LoadCode::Complete;
}

}  // namespace pixelvane

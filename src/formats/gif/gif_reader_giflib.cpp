// The GIF reader's decoding: giflib decodes the first image row by row, and
// walks the records after it to count the frames without decoding them.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "gif_detail.h"
#include "gif_reader.h"

namespace pixelvane {

namespace {

using gif_detail::GifCause;
using gif_detail::GifCode;
using gif_detail::GifFacts;
using gif_detail::Placement;

// The file as giflib reads it, in order. The bytes of the first image's
// descriptor, its local palette and its LZW minimum code size are kept as
// they pass, since giflib does not tell the code size.
class Input {
 public:
  explicit Input(ForwardReader& source) : source_(source) {}

  int read(GifByteType* dest, int length) {
    const std::size_t got = source_.read(dest, static_cast<std::size_t>(std::max(length, 0)));
    if (keeping_) {
      const std::size_t kept = std::min(got, kDescriptorBytes - descriptor_.size());
      descriptor_.insert(descriptor_.end(), dest, dest + kept);
      keeping_ = kept == got && descriptor_.size() < kDescriptorBytes;
    }
    return static_cast<int>(got);
  }

  // From here on the bytes are the first image's descriptor.
  void keepDescriptor() {
    descriptor_.clear();
    keeping_ = true;
  }

  // The LZW minimum code size after the descriptor and its palette; none
  // when the file ends first.
  std::optional<std::uint8_t> codeSize() const {
    if (descriptor_.size() < 9) return std::nullopt;
    const std::uint8_t packed = descriptor_[8];
    const std::size_t palette = (packed & 0x80) != 0 ? std::size_t{3} << ((packed & 7) + 1) : 0;
    if (descriptor_.size() <= 9 + palette) return std::nullopt;
    return descriptor_[9 + palette];
  }

 private:
  // The descriptor's 9 bytes, a palette of 256 entries at most, the code size.
  static constexpr std::size_t kDescriptorBytes = 9 + 3 * 256 + 1;

  ForwardReader& source_;
  std::vector<std::uint8_t> descriptor_;
  bool keeping_ = false;
};

int readInput(GifFileType* gif, GifByteType* dest, int length) {
  return static_cast<Input*>(gif->UserData)->read(dest, length);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using Gif = std::unique_ptr<GifFileType, CloseGif>;

GifCode codeFor(int error, GifFacts& facts) {
  switch (error) {
    // giflib reports a screen or image descriptor it could not read in full
    // as missing.
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
    case D_GIF_ERR_NO_SCRN_DSCR:
    case D_GIF_ERR_NO_IMAG_DSCR:
      return GifCause::Truncated;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return LoadCode::OutOfMemory;
    case D_GIF_ERR_NO_COLOR_MAP:
      return GifCause::NoPalette;
    default: {
      const char* text = GifErrorString(error);
      facts.detail = text != nullptr ? text : "giflib error " + std::to_string(error);
      return GifCause::Broken;
    }
  }
}

// The extension blocks of one extension: a Graphic Control Extension sets
// the transparent index of the image after it.
bool readExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Skips an image's compressed data.
bool skipImage(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Counts the images after the first; a record that does not read ends the
// count, as the first frame is all that is converted.
void countFrames(GifFileType* gif, GifFacts& facts) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return;
    int unused = NO_TRANSPARENT_COLOR;
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif) == GIF_ERROR) return;
        ++facts.frames;
        // giflib keeps every image description it reads; the count needs
        // none of them, so that a file of many frames costs no memory.
        GifFreeSavedImages(gif);
        gif->ImageCount = 0;
        if (!skipImage(gif)) return;
        break;
      case EXTENSION_RECORD_TYPE:
        if (!readExtension(gif, unused)) return;
        break;
      default:
        return;
    }
  }
}

// Draws the image's rows on the canvas, which is already 0 0 0 0 wherever
// the image does not reach.
GifCode drawImage(GifFileType* gif, const ColorMapObject& map, const Placement& image,
                  int transparent, bool withAlpha, const GifFacts& facts, Picture& picture) {
  // The colour of every index, with the Alpha it gets; indices the palette
  // does not have are black.
  std::array<Pixel, 256> colours{};
  const std::uint8_t drawn = withAlpha ? 255 : 0;
  colours.fill(Pixel{0, 0, 0, drawn});
  for (int n = 0; n < std::min(map.ColorCount, 256); ++n) {
    const GifColorType& c = map.Colors[n];
    colours[static_cast<std::size_t>(n)] = Pixel{c.Red, c.Green, c.Blue, drawn};
  }
  if (transparent >= 0 && transparent < 256)
    colours[static_cast<std::size_t>(transparent)].alpha = 0;

  const std::uint32_t shownWidth =
      image.left < facts.screenWidth ? std::min(image.width, facts.screenWidth - image.left) : 0;
  std::vector<GifPixelType> line(image.width);
  Pixel* const first = picture.pixels().data();
  const bool interlaced = gif->Image.Interlace;
  for (std::uint32_t stored = 0; stored < image.height; ++stored) {
    if (DGifGetLine(gif, line.data(), static_cast<int>(image.width)) == GIF_ERROR) {
      return GifCause::Broken;
    }
    const std::uint32_t y =
        image.top + (interlaced ? gif_detail::interlacedRow(stored, image.height) : stored);
    if (y >= facts.screenHeight) continue;
    Pixel* const out = first + std::size_t{y} * facts.screenWidth + image.left;
    for (std::uint32_t x = 0; x < shownWidth; ++x) out[x] = colours[line[x]];
  }
  return LoadCode::Complete;
}

// Reads the records up to the first image's descriptor, taking the
// transparent index of the Graphic Control Extensions on the way; Complete
// once giflib has read the descriptor.
GifCode readToFirstImage(GifFileType* gif, Input& input, GifFacts& facts, int& transparent) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return codeFor(gif->Error, facts);
    if (type == TERMINATE_RECORD_TYPE) return GifCause::NoImage;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!readExtension(gif, transparent)) return codeFor(gif->Error, facts);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) {
      facts.detail = "an unknown block type";
      return GifCause::Broken;
    }
    input.keepDescriptor();
    if (DGifGetImageDesc(gif) != GIF_ERROR) return LoadCode::Complete;
    // giflib itself refuses some code sizes past 8, as a read that failed.
    const std::optional<std::uint8_t> codeSize = input.codeSize();
    if (codeSize && gif_detail::codeSizeProblem(facts, *codeSize) != LoadCode::Complete) {
      return GifCause::Broken;
    }
    return codeFor(gif->Error, facts);
  }
}

// Whatever the descriptor tells, checked before the canvas is made: the
// image's size and place, its palette and the LZW code size giflib has read
// to set up its decoder. Complete, with the palette in `map`, when all hold.
GifCode checkDescriptor(GifFileType* gif, const Input& input, const Placement& image,
                        GifFacts& facts, const ColorMapObject*& map) {
  if (const GifCode problem = gif_detail::imageProblem(facts, image);
      problem != LoadCode::Complete) {
    return problem;
  }
  map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) return GifCause::NoPalette;
  return gif_detail::codeSizeProblem(facts, input.codeSize().value_or(0));
}

GifCode decodeFirstImage(GifFileType* gif, Input& input, GifFacts& facts, Picture& picture) {
  int transparent = NO_TRANSPARENT_COLOR;
  if (const GifCode read = readToFirstImage(gif, input, facts, transparent);
      read != LoadCode::Complete) {
    return read;
  }
  facts.frames = 1;
  const GifImageDesc& desc = gif->Image;
  const Placement image{static_cast<std::uint32_t>(desc.Left), static_cast<std::uint32_t>(desc.Top),
                        static_cast<std::uint32_t>(desc.Width),
                        static_cast<std::uint32_t>(desc.Height)};
  const ColorMapObject* map = nullptr;
  if (const GifCode problem = checkDescriptor(gif, input, image, facts, map);
      problem != LoadCode::Complete) {
    return problem;
  }
  std::optional<Picture> made =
      Picture::unfilled(static_cast<int>(facts.screenWidth), static_cast<int>(facts.screenHeight));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  const bool withAlpha =
      transparent != NO_TRANSPARENT_COLOR || gif_detail::leavesGaps(facts, image);
  if (withAlpha) std::fill(picture.pixels().begin(), picture.pixels().end(), Pixel{0, 0, 0, 0});
  const GifCode drawn = drawImage(gif, *map, image, transparent, withAlpha, facts, picture);
  if (drawn == GifCause::Broken) return codeFor(gif->Error, facts);
  return drawn;
}

}  // namespace

gif_detail::GifCode gif_detail::decodeWithCodec(ForwardReader& source, GifFacts& facts,
                                                Picture& picture) {
  int error = 0;
  Input input(source);
  const Gif gif(DGifOpen(&input, readInput, &error));
  if (!gif) return codeFor(error, facts);
  facts.screenWidth = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  facts.screenHeight = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  if (const GifCode problem = screenProblem(facts); problem != LoadCode::Complete) return problem;
  const GifCode first = decodeFirstImage(gif.get(), input, facts, picture);
  if (first != LoadCode::Complete) return first;
  countFrames(gif.get(), facts);
  return LoadCode::Complete;
}

}  // namespace pixelvane

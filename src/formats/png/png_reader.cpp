#include "png_reader.h"

#include <cassert>

#include "png_detail.h"

namespace pixelvane {

LoadResult readPng(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsPng(source.peek(kPngSignatureBytes)));
  png_detail::PngFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  return finishLoad(
      PictureFormat::Png, options,
      [&](Picture& picture) { return png_detail::decodeWithCodec(source, facts, picture); },
      [&](png_detail::PngCode code) {
        facts.result = code;
        return png_detail::reasonText(facts);
      });
}

}  // namespace pixelvane

#include "png_reader.h"

#include "png_detail.h"

namespace pixelvane {

LoadResult readPng(ForwardReader& source, const LoadOptions& options) {
  png_detail::PngFacts facts;
  facts.maxPixels = options.maxPixels;
  return finishLoad(
      PictureFormat::Png, options,
      [&](Picture& picture) { return png_detail::decodeWithCodec(source, facts, picture); },
      [&](LoadCode code) {
        facts.result = code;
        return png_detail::reasonText(facts);
      });
}

}  // namespace pixelvane

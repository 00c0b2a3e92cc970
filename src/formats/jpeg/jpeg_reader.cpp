/*
 * Loads a JPEG whole or opens it for reading row by row. Both ways hand finishLoad() one function
 * that does the decoding and one that words its code. The two share `facts` by reference:
 * readHead() and the decoder record the frame and any detail there, and reasonText() reads them
 * once the code is stored. The head has to be read first, because the decoder takes its bytes as
 * the start of the file.
 */
#include "jpeg_reader.h"

#include <cassert>
#include <memory>

#include "jpeg_detail.h"

namespace pixelvane {

namespace {

// The limits must be copied before readHead() runs: maxPixels starts at 0 in JpegFacts, which
// would refuse every frame that has pixels.
jpeg_detail::JpegFacts factsFor(const LoadOptions& options) {
  jpeg_detail::JpegFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  facts.maxScans = options.maxJpegScans;
  facts.maxScanPixels = options.maxJpegScanPixels;
  return facts;
}

}  // namespace

LoadResult readJpeg(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsJpeg(source.peek(kJpegSignatureBytes)));
  jpeg_detail::JpegFacts facts = factsFor(options);
  return finishLoad(
      PictureFormat::Jpeg, options,
      [&](Picture& picture) {
        jpeg_detail::JpegHead head;
        const jpeg_detail::JpegCode problem = jpeg_detail::readHead(source, head, facts);
        if (problem != LoadCode::Complete) return problem;
        return jpeg_detail::decodeWithCodec(source, head, facts, picture);
      },
      [&](jpeg_detail::JpegCode code) {
        facts.result = code;
        return jpeg_detail::reasonText(facts);
      });
}

OpenedRows readJpegRows(ForwardReader& source, const LoadOptions& options) {
  assert(source.offset() == 0 && startsJpeg(source.peek(kJpegSignatureBytes)));
  jpeg_detail::JpegFacts facts = factsFor(options);
  OpenedRows opened;
  opened.whole = finishLoad(
      PictureFormat::Jpeg, options,
      [&](Picture& picture) {
        // Held by pointer because startRows() moves the head into the rows; its bytes keep their
        // address, which the decoder's input pointer relies on.
        auto head = std::make_unique<jpeg_detail::JpegHead>();
        const jpeg_detail::JpegCode problem = jpeg_detail::readHead(source, *head, facts);
        if (problem != LoadCode::Complete) return problem;
        // A picture to be turned is decoded whole, as readJpeg() does.
        if (head->orientation != Orientation::Upright) {
          // opened.rows stays empty on this path, so the result is in opened.whole alone.
          return jpeg_detail::decodeWithCodec(source, *head, facts, picture);
        }
        return jpeg_detail::startRows(source, head, facts, options, opened.rows);
      },
      [&](jpeg_detail::JpegCode code) {
        facts.result = code;
        return jpeg_detail::reasonText(facts);
      });
  // Rows are handed over only from a decoder that started.
  if (opened.whole.code != LoadCode::Complete) opened.rows.reset();
  return opened;
}

}  // namespace pixelvane

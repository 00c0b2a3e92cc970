/*
 * Joins the PNG decoder to the load steps shared through finishLoad(). Each entry point builds its
 * facts from the options and passes two callbacks, one to decode and one to word the outcome. Both
 * capture the same facts by reference, so details the decoder records are there for the reason.
 */
#include "png_reader.h"

#include <cassert>

#include "png_detail.h"

namespace pixelvane {

namespace {

png_detail::PngFacts factsFor(const LoadOptions& options) {
  png_detail::PngFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  return facts;
}

}  // namespace

LoadResult readPng(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsPng(source.peek(kPngSignatureBytes)));
  png_detail::PngFacts facts = factsFor(options);
  return finishLoad(
      PictureFormat::Png, options,
      [&](Picture& picture) { return png_detail::decodeWithCodec(source, facts, picture); },
      [&](png_detail::PngCode code) {
        // Must be stored before reasonText(), which words the code it finds in the facts.
        facts.result = code;
        return png_detail::reasonText(facts);
      });
}

OpenedRows readPngRows(ForwardReader& source, const LoadOptions& options) {
  assert(source.offset() == 0 && startsPng(source.peek(kPngSignatureBytes)));
  png_detail::PngFacts facts = factsFor(options);
  OpenedRows opened;
  opened.whole = finishLoad(
      PictureFormat::Png, options,
      [&](Picture& picture) {
        return png_detail::startRows(source, facts, options, picture, opened.rows);
      },
      [&](png_detail::PngCode code) {
        facts.result = code;
        return png_detail::reasonText(facts);
      });
  // Rows are handed over only from a decoder that started.
  if (opened.whole.code != LoadCode::Complete) opened.rows.reset();
  // With Complete, rows that are set deliver the picture as it is decoded; empty rows mean it was
  // decoded whole.
  return opened;
}

}  // namespace pixelvane

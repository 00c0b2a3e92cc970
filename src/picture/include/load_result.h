// What loading a picture gives, whatever its format: a result code, the
// picture, the format that was read and the reason that explains any result
// but Complete. The front ends word the reason for their own users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "handled_failure.h"
#include "picture.h"

namespace pixelvane {

// What a load did. Complete and Truncated give the file's picture; every
// other value is a refusal. These are the codes every reader shares; a
// reader's finer causes are its own, carried in LoadResult::detail, and
// everyone else tells the refusals apart by code and reason alone.
enum class LoadCode {
  Complete,            // the whole picture was read
  Truncated,           // the data ends early; what it does not reach is white
  CannotOpen,          // the file could not be opened for reading
  NotAPicture,         // starts like no picture a reader knows
  EmptyFile,           // the file holds no bytes at all
  ShortHeader,         // the file ends inside the headers
  BadSize,             // a width or height below 1 (or a height of -2^31)
  TooLarge,            // more pixels than the load's limit
  TooLargeForMachine,  // sizes past this machine's address arithmetic
  OutOfMemory,         // the picture's memory is not to be had
  CutShort,            // the file ends before the picture does, and nothing is kept
  Broken,              // the file breaks its format: headers, checksums, coded data
  Unsupported,         // a picture of its format the program does not read
};

// The format a load read, or Unknown when no reader was chosen (the file did
// not open, was empty, or starts like no format the program reads).
enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Webp, Script };

// The format's short name as users know it: "BMP", "PNG", "JPEG", "GIF",
// "WebP", "Script" (an image script); empty for Unknown.
const char* formatName(PictureFormat format);

// The size a picture's headers announce, before anything is decoded; 0 x 0
// when they describe no picture a load would accept.
struct AnnouncedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// The limits and wishes of one load.
struct LoadOptions {
  // The largest picture the load accepts; larger ones fail as TooLarge before
  // anything is allocated. 2^28 pixels is 1 GiB once decoded.
  std::uint64_t maxPixels = std::uint64_t{1} << 28;
  // The decoders' working memory beside the picture: row buffers, the zlib
  // state, the chunks a decoder keeps, a JPEG's coefficients of several
  // scans. A picture that would need more fails as TooLarge.
  std::size_t maxDecoderMemory = std::size_t{64} << 20;
  // The most scans a JPEG file may have; each costs a pass over every block.
  int maxJpegScans = 1000;
  // The most pixels times scans a JPEG file may have, which bounds that work
  // for a large picture too: a picture of 2^28 pixels may have 32 scans, one
  // of 4096 x 4096 pixels 512; progressive files mostly have ten.
  std::uint64_t maxJpegScanPixels = std::uint64_t{1} << 33;
  // Whether a result other than Complete comes with its reason; when off, no
  // text is made at all.
  bool diagnose = true;
};

// Each load's result must be looked at: a refused load still makes one.
struct [[nodiscard]] LoadResult {
  LoadCode code = LoadCode::Complete;
  // The file's picture when loaded(); otherwise the 1 x 1 picture of a
  // default Picture, which holds no memory.
  Picture picture;
  // The reader that made the result; Unknown when none was chosen.
  PictureFormat format = PictureFormat::Unknown;
  // Why the load was refused or the picture is not whole: one line of text
  // without a format's name in front and without a line break. Empty for
  // Complete, and always when the options turned the text off.
  std::string reason;
  // The frames the file holds: more than 1 for an animation, of which the
  // picture is the first.
  std::uint32_t frames = 1;
  // The reader's own finer cause of the code, 0 when it has none. Only the
  // reader of `format` knows what the value means (its ReaderCode's Cause);
  // everyone else reads the code and the reason.
  std::uint8_t detail = 0;

  // True for the codes that come with the file's picture.
  bool loaded() const { return code == LoadCode::Complete || code == LoadCode::Truncated; }
};

// A reader's code as the reader and its tests see it: the shared code and
// the reader's own finer cause, 0 for none. `Cause` is the reader's
// enumeration of one byte, and `sharedCode(cause)`, declared beside it,
// gives the shared code each cause belongs to; a load's result carries the
// cause as its `detail`.
template <typename Cause>
struct ReaderCode {
  LoadCode code = LoadCode::Complete;
  Cause cause{};

  constexpr ReaderCode() = default;
  constexpr ReaderCode(LoadCode shared) : code(shared) {}
  constexpr ReaderCode(Cause own) : code(sharedCode(own)), cause(own) {}

  friend constexpr bool operator==(const ReaderCode&, const ReaderCode&) = default;
};

// The code of `result` as the reader of `format` sees it; without a cause
// when another reader, or none, made the result.
template <typename Cause>
ReaderCode<Cause> readerCodeOf(const LoadResult& result, PictureFormat format) {
  ReaderCode<Cause> code(result.code);
  if (result.format == format) code.cause = static_cast<Cause>(result.detail);
  return code;
}

inline void takeCode(LoadResult& result, LoadCode code) { result.code = code; }

template <typename Cause>
void takeCode(LoadResult& result, ReaderCode<Cause> code) {
  result.code = code.code;
  result.detail = static_cast<std::uint8_t>(code.cause);
}

// What both front ends say of an animation of `frames` frames, of which the
// picture is the first: "an animation of 3 frames; its first frame is
// converted".
std::string animationWarning(std::uint32_t frames);

// The reason for the refusals every reader words alike, for a picture of
// `width` x `height` pixels: BadSize, TooLarge (over `maxPixels`, or over
// `decoderMiB` of decoder memory when `overDecoderMemory`),
// TooLargeForMachine and OutOfMemory; empty for any other code.
std::string sizeReason(LoadCode code, std::uint64_t width, std::uint64_t height,
                       std::uint64_t maxPixels, bool overDecoderMemory = false,
                       std::size_t decoderMiB = 0);

// The one way a reader ends a load. `decode(picture)` fills the picture and
// returns the code, a LoadCode or the reader's ReaderCode; a failed
// allocation, or a size no container can hold, counts as OutOfMemory. A
// refusal gives no half-made picture, and `describe(code)` makes the reason
// when the options want one.
template <typename Decode, typename Describe>
LoadResult finishLoad(PictureFormat format, const LoadOptions& options, Decode&& decode,
                      Describe&& describe) {
  LoadResult result;
  result.format = format;
  decltype(decode(result.picture)) code{};
  try {
    code = decode(result.picture);
  } catch (...) {
    if (!handlingOutOfMemory()) throw;
    code = LoadCode::OutOfMemory;
  }
  takeCode(result, code);
  if (!result.loaded()) result.picture = Picture();
  if (options.diagnose) result.reason = describe(code);
  return result;
}

}  // namespace pixelvane

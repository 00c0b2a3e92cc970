/*
 * Picks a reader by a file's first bytes and passes the source on to it, for whole loads, for
 * loads by rows and for announced sizes. The signature is peeked, not read, so the chosen reader
 * still starts at the first byte. Named files are opened first and split into streams, which are
 * read forward, and regular files, which can also be read at offsets. Failures before a reader is
 * chosen come back as a LoadResult with a code, like those of the readers.
 */
#include "load_picture.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bmp_reader.h"
#include "file_rows.h"
#include "forward_reader.h"
#include "gif_reader.h"
#include "jpeg_reader.h"
#include "opened_file.h"
#include "png_reader.h"
#include "script_reader.h"
#include "webp_reader.h"

namespace pixelvane {

namespace {

// The formats the first bytes of a file can name.
enum class Format { Empty, Bmp, Png, Jpeg, Gif, Webp, Script, Unknown };

// The longest signature of any format.
constexpr std::size_t kSignatureBytes =
    std::max({kBmpSignatureBytes, kPngSignatureBytes, kJpegSignatureBytes, kGifSignatureBytes,
              kWebpSignatureBytes, kScriptSignatureBytes});

// `head` may be shorter than kSignatureBytes when the file is, so the length is left to the
// signature tests; startsWebp(), for one, checks it before comparing. The empty case comes first
// to keep it apart from Unknown.
Format formatOf(std::span<const std::uint8_t> head) {
  if (head.empty()) return Format::Empty;
  if (startsBitmap(head)) return Format::Bmp;
  if (startsPng(head)) return Format::Png;
  if (startsJpeg(head)) return Format::Jpeg;
  if (startsGif(head)) return Format::Gif;
  if (startsWebp(head)) return Format::Webp;
  if (startsImageScript(head)) return Format::Script;
  return Format::Unknown;
}

// The refusals made before any reader is asked.
LoadResult refused(LoadCode code, std::string reason, const LoadOptions& options) {
  LoadResult result;
  result.code = code;
  // The reason is kept just for callers that ask for a diagnosis; the code is set either way.
  if (options.diagnose) result.reason = std::move(reason);
  return result;
}

// Expects a source from which nothing has been read yet. Every format has its case and there is no
// default, so a compiler that warns about unhandled enumerators points here when a format is
// added.
LoadResult loadFrom(ForwardReader& source, const LoadOptions& options) {
  switch (formatOf(source.peek(kSignatureBytes))) {
    case Format::Empty:
      return refused(LoadCode::EmptyFile, "the file is empty", options);
    case Format::Bmp:
      return readBmp(source, options);
    case Format::Png:
      return readPng(source, options);
    case Format::Jpeg:
      return readJpeg(source, options);
    case Format::Gif:
      return readGif(source, options);
    case Format::Webp:
      return readWebp(source, options);
    case Format::Script:
      return readImageScript(source, options);
    case Format::Unknown:
      break;
  }
  return refused(LoadCode::NotAPicture,
                 "not a picture Pixelvane reads (it reads BMP, PNG, JPEG, GIF and WebP)", options);
}

}  // namespace

LoadResult loadPicture(std::istream& in, const LoadOptions& options) {
  ForwardReader source(in);
  return loadFrom(source, options);
}

LoadResult loadPictureFile(const std::filesystem::path& name, const LoadOptions& options) {
  // Opened the way every name is checked, so that a file replaced by a
  // named pipe since the check is read as a stream and cannot hang the load.
  OpenedFile file = OpenedFile::open(name);
  if (!file.isOpen()) {
    return refused(LoadCode::CannotOpen, "cannot open \"" + name.string() + "\" for reading",
                   options);
  }
  // A stream has no bytes at offsets to offer, so it goes through the forward-only load.
  if (file.isStream()) return loadPicture(file.bytes(), options);
  // `ranges` keeps a reference to `file`, so it is declared after it and destroyed before it.
  const OpenedFileRanges ranges(file);
  ForwardReader source(file.bytes(), ranges);
  return loadFrom(source, options);
}

// Gives either rows to decode or, in opened.whole, a finished result. Streams and the formats
// without a rows reader take the second way.
OpenedRows openPictureRows(const std::filesystem::path& name, const LoadOptions& options) {
  OpenedFile file = OpenedFile::open(name);
  OpenedRows opened;
  if (!file.isOpen()) {
    opened.whole =
        refused(LoadCode::CannotOpen, "cannot open \"" + name.string() + "\" for reading", options);
    return opened;
  }
  if (file.isStream()) {
    opened.whole = loadPicture(file.bytes(), options);
    return opened;
  }
  // Held on the heap because the rows go on reading from source->reader after this function
  // returns: moving the pointer leaves the reader at its address.
  auto source = std::make_unique<OpenedSource>(std::move(file));
  RowsReader reader = nullptr;
  switch (formatOf(source->reader.peek(kSignatureBytes))) {
    case Format::Jpeg:
      reader = readJpegRows;
      break;
    case Format::Png:
      reader = readPngRows;
      break;
    case Format::Bmp:
      reader = readBmpRows;
      break;
    case Format::Script:
      reader = readScriptRows;
      break;
    default:
      // Peeks at the same bytes again, which is possible because the first peek consumed none.
      // Empty and unknown files get their refusals this way too.
      opened.whole = loadFrom(source->reader, options);
      return opened;
  }
  opened = reader(source->reader, options);
  if (opened.rows) {
    // The file and the rows are joined in one object that keeps the file open for as long as the
    // rows live. The reader function goes along, so that reopen() can open the same rows again.
    // Without rows, `source` is closed on return.
    opened.rows = fileRows(std::move(source), std::move(opened.rows), reader, options);
  }
  return opened;
}

// Looks at the signature alone; a script that turns out damaged further on still gives true.
bool holdsImageScript(std::istream& in) {
  ForwardReader source(in);
  return formatOf(source.peek(kSignatureBytes)) == Format::Script;
}

// Reads from `in`, so the stream has moved on afterwards and a load needs it back at its start.
AnnouncedSize announcedSize(std::istream& in, const LoadOptions& options) {
  ForwardReader source(in);
  switch (formatOf(source.peek(kSignatureBytes))) {
    case Format::Bmp:
      return announcedBmpSize(source, options);
    case Format::Png:
      return announcedPngSize(source, options);
    case Format::Jpeg:
      return announcedJpegSize(source, options);
    case Format::Gif:
      return announcedGifSize(source, options);
    case Format::Webp:
      return announcedWebpSize(source, options);
    case Format::Script:
      // A script does not say its height before its last value.
    case Format::Empty:
    case Format::Unknown:
      break;
  }
  return {};
}

std::uint64_t announcedPixels(std::istream& in, const LoadOptions& options) {
  // A size of 0 x 0, given for scripts, unknown files and refused headers, makes this 0.
  return announcedSize(in, options).pixels();
}

}  // namespace pixelvane

// A picture handed over row by row as its file is decoded, for a writer that
// formats the first rows while the later ones are still being decoded. A
// reader offers one only where its header settles everything a whole load
// would tell beside the pixels; the rows then come from the same decoding a
// whole load would run, and a fault found on the way ends them with the
// same result a whole load would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "load_result.h"
#include "picture.h"

namespace pixelvane {

// What a source whose file holds its pixels as decimal text (an image
// script) tells of the rows before they are decoded: whether any pixel is to
// have alpha, and the bytes the values' text takes, one space before each
// value's digits, as the file writes them. A forecast, not a promise: the
// rows may prove it wrong.
struct RowsForecast {
  bool alpha = false;
  std::uint64_t valueTextBytes = 0;

  friend bool operator==(const RowsForecast&, const RowsForecast&) = default;
};

// What a source that hands its rows over before it knows their number
// tells at once of its forecast: the forecast it is likely to give once its
// rows are counted, and the most pixels they can make. A guess, for a
// writer that starts before the count is done and checks the rows against
// the forecast() after them.
struct EarlyForecast {
  RowsForecast likely;
  std::uint64_t mostPixels = 0;
};

class RowSource {
 public:
  RowSource() = default;
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;
  virtual ~RowSource() = default;

  // The picture's size, as the whole load would make it.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Whether any pixel may have an Alpha other than 0; false when the format
  // holds none.
  virtual bool mayHaveAlpha() const = 0;

  // Whether height() is known without waiting. A source that hands its
  // first rows over while it still counts them (a script read back) says
  // false until the count is done; height() then waits for it.
  virtual bool heightKnown() const { return true; }
  // Waits until the source knows it has at least `rows` rows, or knows its
  // height; the rows it knows of then: at least `rows`, or the height.
  virtual int awaitRows(int rows) const {
    static_cast<void>(rows);
    return height();
  }
  // For such a source, the guess of its forecast before its rows are
  // counted; nothing for every other source.
  virtual std::optional<EarlyForecast> earlyForecast() const { return std::nullopt; }

  // The source's forecast of its rows, where it has one. A writer that
  // plans by it checks the rows it writes against it, and asks again after
  // the last row: a forecast that is gone, or another one, says that the
  // rows were not the whole load's after all (the file changed as it was
  // read), and readWhole() then gives the whole load, even after the rows.
  virtual std::optional<RowsForecast> forecast() const { return std::nullopt; }

  // Decodes the next rows.size() / width() rows (a whole number of them, no
  // more than are left) into `rows`. With the last row the rest of the file
  // is checked as a whole load checks it. False when the decoding failed;
  // failure() then tells why, and no further rows come.
  virtual bool decodeRows(std::span<Pixel> rows) = 0;

  // After decodeRows() has failed: the result a whole load of the file
  // would have given, its code, format, detail and reason.
  virtual LoadResult failure() const = 0;

  // Instead of any decodeRows(): the whole load, every row decoded into a
  // picture, for a writer that needs the whole picture after all.
  virtual LoadResult readWhole() = 0;

  // Starts the rows over, for a writer that reads them twice: a first pass
  // that measures them, a second that writes them. True where the source
  // can (its file is read again at offsets): the rows are then as if none
  // had been decoded, for decodeRows() from the top or readWhole(). False
  // where they come once only, and for rows that have failed.
  virtual bool restart() { return false; }

  // Whether decodeRowsAt() can read rows apart from their place, so that a
  // first pass may read the rows in parts on several threads. False where
  // the rows can only be decoded in order (a JPEG's, say).
  virtual bool readsAtOffsets() const { return false; }

  // Decodes rows.size() / width() rows from row `first` (0 = the top) into
  // `rows`, apart from decodeRows() and without moving its place, for a
  // first pass read in parts on several threads at once. Only where
  // restart() is true; false where the source cannot, or when the rows are
  // no longer there (decodeRows() then tells why).
  virtual bool decodeRowsAt(int first, std::span<Pixel> rows) const {
    static_cast<void>(first);
    static_cast<void>(rows);
    return false;
  }

  // Whether the rows decode in much less time than a writer takes to
  // format and write them (a JPEG's, a bitmap's), so that a second decoding of the same
  // file, on a thread of its own, runs well ahead of the writer and can
  // tell it early what the rows hold. False where decoding is what a
  // conversion waits for (a PNG's inflating).
  virtual bool decodesFast() const { return false; }

  // A second reading of the same rows from the top, apart from this one:
  // the same file read again at offsets, from any thread while this one
  // decodes on. It must not outlive this source. Null where the source
  // cannot, or the file no longer gives rows.
  virtual std::unique_ptr<RowSource> reopen() const { return nullptr; }

  // After a restart(): the rows decoded the second time are not those of
  // the first (the file changed in between). failure() tells so from now on.
  virtual void noteChanged() {}

 protected:
  RowSource(RowSource&&) = default;
  RowSource& operator=(RowSource&&) = default;
};

// What opening a picture for its rows gives: the rows, where the reader can
// hand them over one band at a time, or the whole load's result otherwise
// (a refusal, or a picture decoded whole because the header leaves
// something open).
struct OpenedRows {
  std::unique_ptr<RowSource> rows;
  LoadResult whole;
};

}  // namespace pixelvane

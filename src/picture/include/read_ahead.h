// A picture's rows decoded ahead of their writer: one thread decodes bands
// of rows into a small ring of buffers while the thread that asks formats
// the bands before them. So the decoding and the writing overlap, and only
// the ring is in memory, never the whole picture.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "picture.h"
#include "row_source.h"

namespace pixelvane {

class ReadAhead {
 public:
  // Bands of `bandRows` rows (at least 1), `bands` of them (at least 2) in
  // the ring. The ring's memory is had here, and a failure to get it is
  // thrown before any row is decoded. For a picture of one band, and where
  // no thread can be started, each band is decoded when it is asked for.
  // A source whose height is not known yet is asked for it only once its
  // bands pass the rows it knows of.
  ReadAhead(RowSource& source, int bandRows, int bands);
  // Stops the decoding after the band it is at, and waits for its thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next band's rows, top to bottom, width() pixels a row; the band
  // handed out before goes back to the ring. Empty once every row has come,
  // or once the decoding has failed (failed(), and the source's failure()
  // says why). A failure thrown while decoding (no memory, say) is thrown
  // here, after the bands decoded before it.
  std::span<const Pixel> next();

  bool failed() const { return failed_; }

  // The rows of a band for pictures `width` pixels wide: enough for at
  // least kBandPixels pixels, so that a hand-over between the threads,
  // which costs tens of microseconds, comes seldom, and few more, so that a
  // band (256 KiB) is still in the cache when its groups are written.
  // Bands of 32K, 128K and 256K pixels, and rings of 2 and 4, were slower.
  static int bandRowsFor(int width, int height);
  static constexpr std::size_t kBandPixels = std::size_t{1} << 16;

 private:
  void decodeAll();
  void learnHeight(int height);
  // The rows of band `band` (0 = the top); 0 past the last.
  std::size_t rowsOfBand(std::size_t band);
  // Decodes the `rows` rows of band `band` into its buffer; false when the
  // decoding failed.
  bool decodeBand(std::size_t band, std::size_t rows);
  // Writes a byte of every page of the ring's buffers but the first, unless
  // the decoding thread has come to it already.
  void touchRing();

  static constexpr std::size_t kNotKnown = SIZE_MAX;

  RowSource& source_;
  int bandRows_;
  // The picture's height, and the bands its rows make; not known yet for a
  // source that still counts its rows. Only the decoding learns them then.
  std::size_t height_ = 0;
  std::size_t bandCount_ = kNotKnown;
  // The ring's buffers, of bandRows_ rows each, left unwritten where they
  // are had.
  std::vector<Picture> ring_;
  // Whether a buffer of the ring has had its pages touched, by touchRing()
  // or by the decoding thread writing its first band there.
  enum class Touch : unsigned char { Untouched, Touching, Touched };
  std::vector<Touch> touched_;
  std::vector<std::size_t> ringRows_;  // the rows decoded into each buffer

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t decoded_ = 0;   // bands ready, from the top
  std::size_t taken_ = 0;     // bands handed out by next()
  std::size_t released_ = 0;  // bands given back to the ring
  bool ended_ = false;        // the decoding thread has nothing more to give
  bool stopping_ = false;     // the destructor asks the thread to stop
  bool failed_ = false;
  std::exception_ptr thrown_;
  bool threaded_ = false;
  std::thread thread_;
};

}  // namespace pixelvane

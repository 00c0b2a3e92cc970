#include "bmp_row_source.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "bmp_row_reading.h"

namespace pixelvane::bmp_detail {

namespace {

// Whether a pixel of this bitmap may have an Alpha other than 0, as its row
// decoder makes them: a palette entry's fourth byte, a 32-bit pixel's
// fourth byte, or an alpha mask; 16 and 24 bits hold none.
bool mayHoldAlpha(const BmpHeader& header, const Prelude& prelude, const MaskFields& masks) {
  if (header.bitCount <= 8) {
    return std::any_of(prelude.palette.begin(), prelude.palette.end(),
                       [](const Pixel& entry) { return entry.alpha != 0; });
  }
  if (header.bitCount == 32) return !header.bitFields() || masks[3] != 0;
  return false;
}

// The batches of the rows read at offsets apart from the rows' place.
constexpr std::size_t kPartBatchBytes = std::size_t{64} << 10;

class StoredRows final : public RowSource {
 public:
  StoredRows(ForwardReader& source, const BmpFacts& facts, const DataLayout& layout,
             const Prelude& prelude, const LoadOptions& options)
      : source_(source),
        file_(*source.file()),
        facts_(facts),
        layout_(layout),
        prelude_(prelude),
        decoder_(rowDecoderFor(facts_.header, prelude_, facts_.masks)),
        options_(options),
        rowBytes_(static_cast<std::size_t>(storedRowBytes(facts_.header))),
        alpha_(mayHoldAlpha(facts_.header, prelude_, facts_.masks)) {}

  int width() const override { return facts_.header.width; }
  int height() const override { return static_cast<int>(facts_.header.rows()); }
  bool mayHaveAlpha() const override { return alpha_; }

  bool decodeRows(std::span<Pixel> rows) override {
    if (facts_.result != LoadCode::Complete) return false;
    const auto width = static_cast<std::size_t>(facts_.header.width);
    const std::size_t count = rows.size() / width;
    assert(count <= facts_.header.rows() - done_ && "no more rows than the picture has");
    if (!readRows(done_, rows.data(), count, buffer_)) {
      facts_.result = BmpCause::FileShrank;
      return false;
    }
    done_ += count;
    return true;
  }

  bool readsAtOffsets() const override { return true; }
  // Its rows are copied out of the file and widened, much faster than
  // their script is written.
  bool decodesFast() const override { return true; }

  bool decodeRowsAt(int first, std::span<Pixel> rows) const override {
    if (facts_.result != LoadCode::Complete) return false;
    const auto width = static_cast<std::size_t>(facts_.header.width);
    const std::size_t count = rows.size() / width;
    const auto top = static_cast<std::size_t>(first);
    assert(top + count <= facts_.header.rows() && "no more rows than the picture has");
    // A buffer of its own for each call, as calls come from several threads
    // at once: batches of at most kPartBatchBytes keep it out of the pages
    // the system maps afresh for each large allocation.
    std::vector<std::uint8_t> buffer;
    return readRows(top, rows.data(), count, buffer, kPartBatchBytes);
  }

  bool restart() override {
    if (facts_.result != LoadCode::Complete) return false;
    done_ = 0;
    return true;
  }

  void noteChanged() override { facts_.result = BmpCause::FileChanged; }

  LoadResult failure() const override {
    return finishLoad(
        PictureFormat::Bmp, options_, [this](Picture&) { return facts_.result; },
        [this](BmpCode code) {
          BmpFacts facts = facts_;
          facts.result = code;
          return reasonText(facts);
        });
  }

  LoadResult readWhole() override {
    return finishLoad(
        PictureFormat::Bmp, options_,
        [this](Picture& picture) {
          return decodePixels(source_, layout_, prelude_, facts_, picture);
        },
        [this](BmpCode code) {
          facts_.result = code;
          return reasonText(facts_);
        });
  }

 private:
  // The file offset of stored row `stored` (0 = the first in the file).
  std::uint64_t offsetOf(std::size_t stored) const {
    return layout_.pixelOffset + std::uint64_t{stored} * rowBytes_;
  }
  // The stored row, counted from the start of the file, of the picture's
  // row `row`, counted from the top.
  std::size_t storedRowOf(std::size_t row) const {
    return facts_.header.topDown() ? row : facts_.header.rows() - 1 - row;
  }

  // Reads `count` bytes at `offset` into `dst`, in as many reads as the
  // system makes of it; false when fewer are there.
  bool readFully(std::uint64_t offset, std::uint8_t* dst, std::size_t count) const {
    while (count > 0) {
      const std::size_t got = file_.readAt(offset, dst, count);
      if (got == 0) return false;
      offset += got;
      dst += got;
      count -= got;
    }
    return true;
  }

  static std::uint8_t* bufferOf(std::vector<std::uint8_t>& buffer, std::size_t bytes) {
    if (buffer.size() < bytes) buffer.resize(bytes);
    return buffer.data();
  }

  // The `count` rows from row `top` (0 = the top row) into `out`, read into
  // `buffer`; false when the file no longer holds them.
  // Batches of about `batchBytes`, at most a chunk.
  bool readRows(std::size_t top, Pixel* out, std::size_t count, std::vector<std::uint8_t>& buffer,
                std::size_t batchBytes = kChunkBytes) const {
    return rowBytes_ > kChunkBytes ? readWideRows(top, out, count, buffer)
                                   : readRowBatches(top, out, count, buffer, batchBytes);
  }

  // The rows, in batches of the rows a chunk holds: each batch is one read
  // of rows that lie together in the file, decoded top row first whichever
  // way the file stores them.
  bool readRowBatches(std::size_t from, Pixel* out, std::size_t count,
                      std::vector<std::uint8_t>& buffer, std::size_t batchBytes) const {
    const auto width = static_cast<std::size_t>(facts_.header.width);
    const std::size_t perBatch = std::max<std::size_t>(batchBytes / rowBytes_, 1);
    const bool topDown = facts_.header.topDown();
    for (std::size_t k = 0; k < count; k += perBatch) {
      const std::size_t rows = std::min(perBatch, count - k);
      const std::size_t top = from + k;
      // The batch's first row in the file: its top row in a top-down file,
      // its bottom row otherwise.
      const std::size_t first = storedRowOf(topDown ? top : top + rows - 1);
      std::uint8_t* const stored = bufferOf(buffer, rows * rowBytes_);
      if (!readFully(offsetOf(first), stored, rows * rowBytes_)) return false;
      for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t at = topDown ? r : rows - 1 - r;
        decoder_.decode(stored + at * rowBytes_, out + (k + r) * width, width);
      }
    }
    return true;
  }

  // The rows, each wider than a chunk, in pieces.
  bool readWideRows(std::size_t from, Pixel* out, std::size_t count,
                    std::vector<std::uint8_t>& buffer) const {
    const auto width = static_cast<std::size_t>(facts_.header.width);
    std::uint8_t* const chunk = bufferOf(buffer, kChunkBytes);
    for (std::size_t k = 0; k < count; ++k) {
      std::uint64_t offset = offsetOf(storedRowOf(from + k));
      const auto read = [&](std::uint8_t* dst, std::size_t bytes) {
        const bool whole = readFully(offset, dst, bytes);
        offset += bytes;
        return whole ? bytes : 0;
      };
      if (!readWideRow(read, facts_.header, decoder_, chunk, out + k * width)) return false;
    }
    return true;
  }

  ForwardReader& source_;
  const FileRanges& file_;
  BmpFacts facts_;  // `result` is the rows' failure once they fail
  DataLayout layout_;
  Prelude prelude_;
  RowDecoder decoder_;  // refers to prelude_'s palette
  LoadOptions options_;
  std::size_t rowBytes_;
  bool alpha_;
  std::size_t done_ = 0;  // rows handed over, from the top
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

std::unique_ptr<RowSource> storedRowsOf(ForwardReader& source, const BmpFacts& facts,
                                        const DataLayout& layout, const Prelude& prelude,
                                        const LoadOptions& options) {
  const FileRanges* const file = source.file();
  if (file == nullptr || facts.header.runLength() || !prelude.complete) return nullptr;
  // A file that ends early loads as Truncated, with a warning told before
  // the script is written: that needs the two steps.
  const std::uint64_t end =
      layout.pixelOffset + storedRowBytes(facts.header) * std::uint64_t{facts.header.rows()};
  if (file->size() < end) return nullptr;
  return std::make_unique<StoredRows>(source, facts, layout, prelude, options);
}

}  // namespace pixelvane::bmp_detail

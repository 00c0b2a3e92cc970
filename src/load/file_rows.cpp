#include "file_rows.h"

#include <cstddef>
#include <ios>
#include <istream>
#include <span>
#include <streambuf>
#include <utility>
#include <vector>

namespace pixelvane {

namespace {

// A regular file's bytes read at offsets as a stream of its own from the
// first byte, beside the stream it was opened with: for a second reading of
// its rows. It seeks, so that a reader may start over on it as on the file.
class RangesBuffer final : public std::streambuf {
 public:
  explicit RangesBuffer(const FileRanges& file) : file_(file), buffer_(kBufferBytes) {}

 protected:
  int_type underflow() override {
    const std::size_t got =
        file_.readAt(next_, reinterpret_cast<std::uint8_t*>(buffer_.data()), buffer_.size());
    if (got == 0) return traits_type::eof();
    next_ += got;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) override {
    const auto here = static_cast<off_type>(next_) - static_cast<off_type>(egptr() - gptr());
    off_type base = 0;
    if (from == std::ios_base::cur) base = here;
    if (from == std::ios_base::end) base = static_cast<off_type>(file_.size());
    const off_type target = base + offset;
    if (target < 0) return pos_type(off_type(-1));
    next_ = static_cast<std::uint64_t>(target);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return pos_type(target);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    return seekoff(off_type(position), std::ios_base::beg, which);
  }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
  const FileRanges& file_;
  std::vector<char> buffer_;
  std::uint64_t next_ = 0;  // the file offset the next read starts at
};

// A second reading of a file opened for its rows: a stream of its own over
// the same file's bytes at offsets, and a forward reader over it.
struct ReopenedSource {
  explicit ReopenedSource(const FileRanges& ranges)
      : buffer(ranges), stream(&buffer), reader(stream, ranges) {}
  RangesBuffer buffer;
  std::istream stream;
  ForwardReader reader;
};

// A reader's rows with the file they are read from: the file as opened, or
// a second reading of one (reopen()).
class FileRows final : public RowSource {
 public:
  FileRows(std::unique_ptr<OpenedSource> source, std::unique_ptr<RowSource> rows, RowsReader reader,
           const LoadOptions& options)
      : opened_(std::move(source)),
        ranges_(&opened_->ranges),
        rows_(std::move(rows)),
        reader_(reader),
        options_(options) {}
  FileRows(std::unique_ptr<ReopenedSource> source, std::unique_ptr<RowSource> rows,
           const FileRanges& ranges, RowsReader reader, const LoadOptions& options)
      : reopened_(std::move(source)),
        ranges_(&ranges),
        rows_(std::move(rows)),
        reader_(reader),
        options_(options) {}
  int width() const override { return rows_->width(); }
  int height() const override { return rows_->height(); }
  bool heightKnown() const override { return rows_->heightKnown(); }
  int awaitRows(int rows) const override { return rows_->awaitRows(rows); }
  std::optional<EarlyForecast> earlyForecast() const override { return rows_->earlyForecast(); }
  bool mayHaveAlpha() const override { return rows_->mayHaveAlpha(); }
  std::optional<RowsForecast> forecast() const override { return rows_->forecast(); }
  bool decodeRows(std::span<Pixel> rows) override { return rows_->decodeRows(rows); }
  LoadResult failure() const override { return rows_->failure(); }
  LoadResult readWhole() override { return rows_->readWhole(); }
  bool readsAtOffsets() const override { return rows_->readsAtOffsets(); }
  bool decodeRowsAt(int first, std::span<Pixel> rows) const override {
    return rows_->decodeRowsAt(first, rows);
  }
  bool restart() override { return rows_->restart(); }
  bool decodesFast() const override { return rows_->decodesFast(); }
  void noteChanged() override { rows_->noteChanged(); }

  std::unique_ptr<RowSource> reopen() const override {
    auto source = std::make_unique<ReopenedSource>(*ranges_);
    OpenedRows opened = reader_(source->reader, options_);
    if (!opened.rows) return nullptr;
    return std::make_unique<FileRows>(std::move(source), std::move(opened.rows), *ranges_, reader_,
                                      options_);
  }

 private:
  // Declared first, so that the rows, which read from them, go first.
  std::unique_ptr<OpenedSource> opened_;
  std::unique_ptr<ReopenedSource> reopened_;
  const FileRanges* ranges_;  // the file's bytes at offsets, whichever reading this is
  std::unique_ptr<RowSource> rows_;
  RowsReader reader_;
  LoadOptions options_;
};

}  // namespace

std::unique_ptr<RowSource> fileRows(std::unique_ptr<OpenedSource> source,
                                    std::unique_ptr<RowSource> rows, RowsReader reader,
                                    const LoadOptions& options) {
  return std::make_unique<FileRows>(std::move(source), std::move(rows), reader, options);
}

}  // namespace pixelvane

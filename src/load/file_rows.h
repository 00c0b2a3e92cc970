// A picture file opened for its rows: the file and the forward reader over
// it, kept for as long as a reader's rows read from it, and a second
// reading of the same open file at offsets (reopen()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "forward_reader.h"
#include "load_result.h"
#include "opened_file.h"
#include "row_source.h"

namespace pixelvane {

// A regular file's bytes at offsets, for a reader that reads it in parts.
class OpenedFileRanges final : public FileRanges {
 public:
  explicit OpenedFileRanges(const OpenedFile& file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* dst, std::size_t count) const override {
    return file_.readAt(offset, reinterpret_cast<char*>(dst), count);
  }

 private:
  const OpenedFile& file_;
};

// An open regular file and the forward reader over it.
struct OpenedSource {
  explicit OpenedSource(OpenedFile opened)
      : file(std::move(opened)), ranges(file), reader(file.bytes(), ranges) {}
  OpenedFile file;
  OpenedFileRanges ranges;
  ForwardReader reader;
};

// What opens a reader's rows on a forward reader.
using RowsReader = OpenedRows (*)(ForwardReader&, const LoadOptions&);

// The rows `reader` opened on `source`'s reader, kept with the file they
// read from; their reopen() reads the same file again with `reader`.
std::unique_ptr<RowSource> fileRows(std::unique_ptr<OpenedSource> source,
                                    std::unique_ptr<RowSource> rows, RowsReader reader,
                                    const LoadOptions& options);

}  // namespace pixelvane

// An uncompressed bitmap's rows handed over one band at a time, read from
// the file at offsets: the bottom-up rows most bitmaps store come out top
// row first all the same.
#pragma once

#include <memory>

#include "bmp_detail.h"
#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane::bmp_detail {

// The rows of the bitmap whose headers and prelude have been read from
// `source` into `facts` and `prelude`, where handing them over gives what
// the whole load gives: a regular file that holds every stored row in full,
// uncompressed (no run-length codes, which set pixels out of order and
// leave gaps white). Nothing otherwise, with `source` untouched. The rows
// read `source`'s file at offsets; readWhole() reads on from `source`
// itself, which must outlive them.
std::unique_ptr<RowSource> storedRowsOf(ForwardReader& source, const BmpFacts& facts,
                                        const DataLayout& layout, const Prelude& prelude,
                                        const LoadOptions& options);

}  // namespace pixelvane::bmp_detail

#include "row_measure.h"

#include <span>

#include "read_ahead.h"

namespace pixelvane {

std::optional<RowMeasure> measureRows(RowSource& rows, int bandRows, int bands,
                                      std::size_t blockLimit) {
  const auto width = static_cast<std::size_t>(rows.width());
  // Rows that cannot have alpha are not looked at for it; rows that can are
  // looked at only until one pixel has it.
  bool alphaFound = !rows.mayHaveAlpha();
  RowMeasure measure;
  ConcatBlockCount blocks(blockLimit);
  ReadAhead ahead(rows, bandRows, bands);
  for (std::span<const Pixel> band = ahead.next(); !band.empty(); band = ahead.next()) {
    if (!alphaFound && anyAlpha(band)) {
      alphaFound = true;
      measure.scan.drawAlpha = true;
    }
    for (std::size_t first = 0; first < band.size(); first += width) {
      const std::span<const Pixel> row = band.subspan(first, width);
      const std::uint64_t bytes = rowGroupBytes(row);
      measure.scan.groupBytes += bytes;
      blocks.addRow(row, bytes);
    }
  }
  if (ahead.failed()) return std::nullopt;
  measure.blocks = blocks.blocks();
  return measure;
}

}  // namespace pixelvane

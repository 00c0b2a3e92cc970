#include "row_measure.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "read_ahead.h"

namespace pixelvane {

namespace {

// No more parts than this are read at once, nor more than the machine has
// cores, so that the pass leaves cores to the machine's other work. At
// 4096² eight parts took 0.93 to 0.96 times the time of four.
constexpr std::size_t kMostParts = 8;

// The alpha switch and the groups' length of rows from `first` to `end`,
// read in bands of `bandRows`; false when they could not be read.
bool scanPart(const RowSource& rows, int first, int end, int bandRows, PictureScan& scan) {
  const auto width = static_cast<std::size_t>(rows.width());
  std::vector<Pixel> band(static_cast<std::size_t>(bandRows) * width);
  bool alphaFound = !rows.mayHaveAlpha();
  for (int top = first; top < end; top += bandRows) {
    const auto count = static_cast<std::size_t>(std::min(bandRows, end - top));
    const std::span<Pixel> into(band.data(), count * width);
    if (!rows.decodeRowsAt(top, into)) return false;
    if (!alphaFound && anyAlpha(into)) {
      alphaFound = true;
      scan.drawAlpha = true;
    }
    for (std::size_t at = 0; at < into.size(); at += width) {
      scan.groupBytes += rowGroupBytes(into.subspan(at, width));
    }
  }
  return true;
}

// The scan of every row, read in parts on threads of their own; nothing
// when the rows are read in order only, the picture is too small for
// parts, no thread could be started, or a part could not be read.
std::optional<PictureScan> scanInParts(const RowSource& rows, int bandRows,
                                       std::size_t partPixels) {
  const int height = rows.height();
  const std::size_t pixels =
      static_cast<std::size_t>(rows.width()) * static_cast<std::size_t>(height);
  const std::size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
  const std::size_t parts =
      std::min({pixels / partPixels, kMostParts, cores, static_cast<std::size_t>(height)});
  if (parts < 2 || !rows.readsAtOffsets()) return std::nullopt;
  std::vector<PictureScan> scans(parts);
  // A vector<bool> would pack the threads' results into shared words.
  std::vector<char> read(parts, 0);
  const auto bounds = [&](std::size_t part) {
    return static_cast<int>(static_cast<std::size_t>(height) * part / parts);
  };
  {
    std::vector<std::jthread> threads;
    try {
      for (std::size_t part = 1; part < parts; ++part) {
        threads.emplace_back([&, part] {
          read[part] =
              scanPart(rows, bounds(part), bounds(part + 1), bandRows, scans[part]) ? 1 : 0;
        });
      }
    } catch (const std::system_error&) {
      return std::nullopt;  // the threads started are joined on the way out
    }
    read[0] = scanPart(rows, 0, bounds(1), bandRows, scans[0]) ? 1 : 0;
  }
  PictureScan scan;
  for (std::size_t part = 0; part < parts; ++part) {
    if (read[part] == 0) return std::nullopt;
    scan.drawAlpha = scan.drawAlpha || scans[part].drawAlpha;
    scan.groupBytes += scans[part].groupBytes;
  }
  return scan;
}

// The measure of every row read in order, the blocks counted.
std::optional<RowMeasure> measureInOrder(RowSource& rows, int bandRows, int bands,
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

}  // namespace

std::optional<RowMeasure> measureRows(RowSource& rows, int bandRows, int bands,
                                      const BlockLimits& limits, std::size_t partPixels) {
  // The parts give the sums; the blocks, counted in order, are needed only
  // where the length leaves the nesting open, and then the rows are read
  // in order after all.
  if (const std::optional<PictureScan> scan = scanInParts(rows, bandRows, partPixels)) {
    if (!concatNestingOpen(scan->groupBytes, limits)) return RowMeasure{*scan, std::nullopt};
  }
  return measureInOrder(rows, bandRows, bands, limits.concatBlock);
}

}  // namespace pixelvane

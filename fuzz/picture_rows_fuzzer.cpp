// Feeds arbitrary bytes, as a file, to the readers that hand a picture over
// row by row (BMP, PNG, JPEG), and checks that the rows tell what a whole
// load of the same file tells: the same pixels when it loads, the same
// code, cause and reason when it is refused, wherever on the way the rows
// find the fault; no alpha where the rows said none could come; the same
// rows from a second reading (reopen()); and the same result again from
// readWhole() in place of the rows.
//
// The seeds are those of the three readers' own targets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "load_picture.h"
#include "reader_checks.h"
#include "row_source.h"

namespace pixelvane::fuzz_checks {
namespace {

namespace fs = std::filesystem;

// One file for every input of the run, of a name of its own so that runs
// side by side (libFuzzer's -jobs) keep apart, and removed when the run ends.
class ScratchFile {
 public:
  ScratchFile()
      : path_(fs::temp_directory_path() /
              ("pixelvane-rows-fuzz-" + std::to_string(std::random_device{}()) + ".bin")) {}
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& scratchFile() {
  static const ScratchFile file;
  return file.path();
}

void sameResult(const LoadResult& rows, const LoadResult& whole, const char* what) {
  if (rows.code != whole.code || rows.detail != whole.detail || rows.format != whole.format ||
      rows.reason != whole.reason) {
    broken(what);
  }
}

// The rows of `source`, a few at a time in bands of 1, 2, 3, ... rows, into
// one picture's worth of pixels; false with the source's failure() when the
// rows fail.
bool decodeAll(RowSource& source, std::vector<Pixel>& pixels) {
  const auto width = static_cast<std::size_t>(source.width());
  const auto height = static_cast<std::size_t>(source.height());
  pixels.assign(width * height, Pixel{});
  std::size_t row = 0;
  for (std::size_t band = 1; row < height; ++band) {
    const std::size_t rows = std::min(band, height - row);
    if (!source.decodeRows(std::span<Pixel>(pixels.data() + row * width, rows * width))) {
      return false;
    }
    row += rows;
  }
  return true;
}

void checkRows(const std::string& bytes) {
  const fs::path& path = scratchFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) broken("the scratch file could not be written");
  }
  const LoadResult whole = loadPictureFile(path, kOptions);

  OpenedRows opened = openPictureRows(path, kOptions);
  if (!opened.rows) {
    sameResult(opened.whole, whole, "a load without rows differs from the whole load");
    if (digest(opened.whole.picture) != digest(whole.picture)) {
      broken("a load without rows gives other pixels");
    }
    return;
  }
  RowSource& rows = *opened.rows;
  if (rows.width() != whole.picture.width() || rows.height() != whole.picture.height()) {
    if (whole.loaded()) broken("rows of another size than the whole load's picture");
  }
  std::vector<Pixel> pixels;
  const bool firstDecoded = decodeAll(rows, pixels);
  if (!firstDecoded) {
    if (whole.code == LoadCode::Complete) broken("rows failed where the whole load did not");
    sameResult(rows.failure(), whole, "the rows' failure differs from the whole load's refusal");
  } else {
    if (whole.code != LoadCode::Complete) broken("rows came whole where the whole load did not");
    const std::span<const Pixel> expected = whole.picture.pixels();
    if (!std::equal(expected.begin(), expected.end(), pixels.begin(), pixels.end())) {
      broken("rows give other pixels than the whole load");
    }
    if (!rows.mayHaveAlpha() && anyAlpha(expected)) broken("alpha where the rows said none");
  }

  if (const std::unique_ptr<RowSource> second = rows.reopen()) {
    std::vector<Pixel> read;
    const bool decoded = second->width() == rows.width() && second->height() == rows.height() &&
                         decodeAll(*second, read);
    if (decoded != firstDecoded || (decoded && read != pixels)) {
      broken("a second reading differs from the first");
    }
  }

  OpenedRows again = openPictureRows(path, kOptions);
  if (again.rows) {
    const LoadResult read = again.rows->readWhole();
    sameResult(read, whole, "readWhole() differs from the whole load");
    if (digest(read.picture) != digest(whole.picture)) broken("readWhole() gives other pixels");
  }
}

}  // namespace
}  // namespace pixelvane::fuzz_checks

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pixelvane::fuzz_checks::checkRows(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

// Feeds arbitrary bytes to the picture loader as the contents of a file and
// checks what every load must give: a picture of at least 1 x 1 whose every
// pixel can be read, the start-up picture for a refusal, and a diagnostic
// line for every result but Complete.
//
// The input's last byte is not part of the file: it chooses how the bytes
// reach the reader (a string stream, a stream that cannot seek, or a file on
// the disk), so that every way in is fuzzed. The rest is the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <system_error>

#include "load_inspection.h"
#include "load_picture.h"
#include "unseekable_stream.h"

namespace pixelvane {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void broken(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Reading every pixel of a large picture would make each such input slow;
// above this many pixels the check reads the edges and the diagonal instead.
constexpr std::uint64_t kPixelsReadInFull = std::uint64_t{1} << 12;

// A header may announce up to 2^28 pixels, and the reader then fills 1 GiB
// with white whatever the file holds: a second or more per input under the
// sanitizers, which would starve the search. The loads here take a smaller
// limit instead; the unit tests load the largest pictures.
constexpr LoadOptions kOptions{std::uint64_t{1} << 16};

void checkPicture(const Picture& bmp) {
  const int w = bmp.width();
  const int h = bmp.height();
  if (w < 1 || h < 1) broken("picture smaller than 1 x 1");
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kOptions.maxPixels) {
    broken("picture larger than the limit");
  }
  unsigned sum = 0;
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= kPixelsReadInFull) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) sum += pixelOf(bmp, i, j).alpha;
    }
  } else {
    for (int i = 0; i < w; ++i)
      sum += pixelOf(bmp, i, 0).red + unsigned{pixelOf(bmp, i, h - 1).red};
    for (int j = 0; j < h; ++j)
      sum += pixelOf(bmp, 0, j).green + unsigned{pixelOf(bmp, w - 1, j).green};
    for (int k = 0; k < w && k < h; ++k) sum += pixelOf(bmp, k, k).blue;
  }
  // Outside the picture every pixel is white with Alpha 0.
  const Pixel outside[] = {pixelOf(bmp, -1, 0), pixelOf(bmp, 0, -1), pixelOf(bmp, w, 0),
                           pixelOf(bmp, 0, h)};
  for (const Pixel& p : outside) {
    if (!(p == Pixel{})) broken("pixel outside the picture is not white");
  }
  // Keeps the reads from being optimised away.
  volatile unsigned sink = sum;
  (void)sink;
}

enum class Feed { String, Unseekable, File };

Feed feedFrom(std::uint8_t choice) {
  switch (choice % 3) {
    case 0:
      return Feed::String;
    case 1:
      return Feed::Unseekable;
    default:
      return Feed::File;
  }
}

// One file per process, so that parallel fuzzing jobs never share it.
const fs::path& scratchFile() {
  static const fs::path path =
      fs::temp_directory_path() / ("pixelvane-reader-fuzz-" + std::to_string(::getpid()) + ".bmp");
  return path;
}

LoadResult load(Feed feed, const std::string& bytes, const LoadOptions& options) {
  switch (feed) {
    case Feed::String: {
      std::istringstream in(bytes);
      return loadPicture(in, options);
    }
    case Feed::Unseekable: {
      UnseekableBuffer buffer(bytes);
      std::istream in(&buffer);
      return loadPicture(in, options);
    }
    case Feed::File: {
      {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) broken("cannot write the scratch file");
      }
      LoadResult loaded = loadPictureFile(scratchFile(), options);
      std::error_code ignored;
      fs::remove(scratchFile(), ignored);
      return loaded;
    }
  }
  broken("unknown feed");
}

}  // namespace
}  // namespace pixelvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixelvane;
  if (size == 0) return -1;
  const Feed feed = feedFrom(data[size - 1]);
  --size;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Each load gives a picture of its own; the first goes before the second
  // is made, so that no two large pictures are held at once.
  LoadCode code = LoadCode::Complete;
  std::uint8_t detail = 0;
  int width = 0;
  int height = 0;
  {
    const LoadResult loaded = load(feed, bytes, kOptions);
    checkPicture(loaded.picture);
    const std::string& text = loaded.reason;
    code = loaded.code;
    detail = loaded.detail;
    if (code != LoadCode::Complete && text.empty()) broken("load without its reason");
    if (code == LoadCode::Complete && !text.empty()) broken("reason for a whole load");
    if (text.find('\n') != std::string::npos) broken("reason of more than one line");
    if (!loaded.loaded() && (loaded.picture.width() != 1 || loaded.picture.height() != 1 ||
                             !(pixelOf(loaded.picture, 0, 0) == Pixel{}))) {
      broken("refusal with a picture other than the start-up one");
    }
    width = loaded.picture.width();
    height = loaded.picture.height();
  }
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kPixelsReadInFull) {
    return 0;  // a second large load would only repeat the first
  }
  // Without diagnostics the same load gives the same result and no text.
  LoadOptions quiet = kOptions;
  quiet.diagnose = false;
  const LoadResult again = load(feed, bytes, quiet);
  if (again.code != code || again.detail != detail) broken("second load of the same bytes differs");
  if (!again.reason.empty()) broken("reason made while reasons are off");
  checkPicture(again.picture);
  if (again.picture.width() != width || again.picture.height() != height) {
    broken("second load of the same bytes gives another size");
  }
  return 0;
}

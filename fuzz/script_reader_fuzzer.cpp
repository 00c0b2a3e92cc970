// Feeds arbitrary bytes to the image script reader and checks what every
// script load must give: the whole picture, or a refusal with the start-up
// picture and a reason of one line that names a line and a byte, never a
// part; the same result, pixel for pixel, when the bytes come again through
// a stream that cannot seek, a few bytes at a time, without reasons; and
// for a picture read, its script written by the program's writer and read
// once more gives the same picture again.
//
// An input that does not start like a script gets "imgwidth = " in front,
// so that every input reaches the reader past its signature.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "load_inspection.h"
#include "reader_checks.h"
#include "script_text_reading.h"

namespace pixelvane {
namespace {

// Smaller than the default limit, so that a long data line cannot make each
// input slow; the unit tests read large scripts.
constexpr LoadOptions kOptions{std::uint64_t{1} << 16};

}  // namespace
}  // namespace pixelvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixelvane;
  using fuzz_checks::broken;
  using fuzz_checks::digest;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t head = std::min(bytes.size(), kScriptSignatureBytes);
  if (!startsImageScript({reinterpret_cast<const std::uint8_t*>(bytes.data()), head})) {
    bytes.insert(0, "imgwidth = ");
  }

  const LoadResult loaded = readScriptText(bytes, kOptions, false);
  const std::string& text = loaded.reason;
  if (loaded.format != PictureFormat::Script) broken("the load is not told as a script's");
  if (loaded.code == LoadCode::Truncated) broken("a partial script picture");
  if (loaded.code == LoadCode::Complete && !text.empty()) broken("reason for a whole load");
  if (loaded.code != LoadCode::Complete) {
    if (text.rfind("line ", 0) != 0) broken("refusal without its place");
    if (text.find(", byte ") == std::string::npos) broken("refusal without its byte");
    if (text.find('\n') != std::string::npos) broken("reason of more than one line");
    if (loaded.picture.width() != 1 || loaded.picture.height() != 1 ||
        !(pixelOf(loaded.picture, 0, 0) == Pixel{})) {
      broken("refusal with a picture other than the start-up one");
    }
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(loaded.picture.width()) *
                               static_cast<std::uint64_t>(loaded.picture.height());
  if (pixels > kOptions.maxPixels) broken("picture larger than the limit");

  LoadOptions quiet = kOptions;
  quiet.diagnose = false;
  const LoadResult again = readScriptText(bytes, quiet, true);
  if (again.code != loaded.code || again.detail != loaded.detail) {
    broken("the same bytes through a pipe give another result");
  }
  if (!again.reason.empty()) broken("reason made while reasons are off");
  if (digest(again.picture) != digest(loaded.picture)) broken("second read gives other pixels");

  if (loaded.code == LoadCode::Complete) {
    const LoadResult back = readScriptText(writtenScript(loaded.picture), kOptions, false);
    if (back.code != LoadCode::Complete) broken("the written script of a picture read is refused");
    if (digest(back.picture) != digest(loaded.picture))
      broken("written and read back, other pixels");
  }
  return 0;
}

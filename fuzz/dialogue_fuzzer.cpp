// Drives the whole dialogue: typed answers, then the bytes of the picture they
// may name. An input is split at its first NUL byte; before it are the
// answers, after it the file "p.bmp" that the answers can load by typing "p".
// Everything happens inside a folder of this process's own, and after each
// run no temporary script may be left in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "console.h"
#include "dialogue.h"
#include "load_picture.h"

namespace pixelvane {
namespace {

namespace fs = std::filesystem;

// Conversions take time in proportion to the pixels a header announces, by
// design (a short file still gives a full, white picture), so the pictures
// given to the dialogue are kept small; the reader's own target covers the
// large ones.
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 16;
// And a handful of cycles per input, for the same reason.
constexpr int kMostAnswers = 16;

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

class DiscardingDevice : public ConsoleDevice {
 public:
  void writeText(std::string_view bytes) override { written += bytes.size(); }
  void setAttribute(std::uint16_t) override { ++changes; }
  std::size_t written = 0;
  std::size_t changes = 0;
};

fs::path& workFolder() {
  static fs::path folder;
  return folder;
}

// The dialogue opens names relative to the current folder, so each run
// moves into the work folder and back: libFuzzer itself keeps resolving its
// corpus and artifact paths against the folder it was started in.
class InWorkFolder {
 public:
  InWorkFolder() : previous_(fs::current_path()) { fs::current_path(workFolder()); }
  ~InWorkFolder() { fs::current_path(previous_); }
  InWorkFolder(const InWorkFolder&) = delete;
  InWorkFolder& operator=(const InWorkFolder&) = delete;

 private:
  fs::path previous_;
};

void removeWorkFolder() {
  std::error_code ignored;
  if (!workFolder().empty()) fs::remove_all(workFolder(), ignored);
}

// Asks the reader itself, so that every kind of header it reads (top-down
// rows, OS/2 sizes) is weighed as the dialogue's load will weigh it.
bool announcesLargePicture(std::string_view picture) {
  std::istringstream in{std::string(picture)};
  return announcedPixels(in) > kMostPixels;
}

// Typed names stay inside the folder: no separators, so no other folder can
// be named ("." and ".." always get an extension appended).
std::string answersFrom(std::string_view text) {
  std::string answers;
  int lines = 0;
  for (const char c : text) {
    if (c == '\n' && ++lines >= kMostAnswers) break;
    answers += c == '/' ? '_' : c;
  }
  return answers;
}

bool isTemporaryName(const std::string& name) {
  const std::string marker = ".tmp" + std::to_string(::getpid()) + "-";
  const std::size_t at = name.rfind(marker);
  if (at == std::string::npos) return false;
  const std::string rest = name.substr(at + marker.size());
  return !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace
}  // namespace pixelvane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace pixelvane;
  // A new folder named for this process; create_directory says whether it
  // was new, so a folder left by an earlier process of the same number is
  // never shared.
  const std::string stem = "pixelvane-fuzz-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; workFolder().empty(); ++attempt) {
    if (attempt == 1000) broken("cannot create a work folder");
    const fs::path folder = fs::temp_directory_path() / (stem + std::to_string(attempt));
    std::error_code error;
    if (fs::create_directory(folder, error)) workFolder() = folder;
  }
  std::atexit(removeWorkFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixelvane;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view typed = input.substr(0, split);
  const std::string_view picture =
      split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  if (announcesLargePicture(picture)) return -1;

  std::error_code error;
  for (const auto& entry : fs::directory_iterator(workFolder()))
    fs::remove_all(entry.path(), error);
  {
    std::ofstream out(workFolder() / "p.bmp", std::ios::binary);
    out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
  }

  std::istringstream answers(answersFrom(typed));
  DiscardingDevice device;
  {
    const InWorkFolder inside;
    Console console(device);
    runDialogue(DialogueIo{answers, console, [](int) {}});
  }
  if (!answers.eof()) broken("the dialogue returned before the answers ran out");

  for (const auto& entry : fs::directory_iterator(workFolder())) {
    const std::string name = entry.path().filename().string();
    if (isTemporaryName(name)) broken("temporary file left behind: " + name);
  }
  return 0;
}

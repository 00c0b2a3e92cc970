// A main for the fuzz targets where libFuzzer is not linked (GCC, MinGW):
// feeds every file named on the command line, and every file inside a
// folder named there, to LLVMFuzzerTestOneInput once. A target that finds a
// fault aborts, so the run fails; otherwise it ends with status 0.
//
//   bitmap_reader_fuzzer <file or folder>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
#ifdef PIXELVANE_FUZZ_INITIALIZE
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
#endif

namespace pixelvane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsNamed(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int n = 1; n < argc; ++n) {
    const fs::path named = argv[n];
    if (!fs::is_directory(named)) {
      inputs.push_back(named);
      continue;
    }
    std::vector<fs::path> inside;
    for (const auto& entry : fs::directory_iterator(named)) {
      // Hidden files (.gitkeep, which keeps an empty folder in git) are no inputs.
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
        inside.push_back(entry.path());
      }
    }
    // In name order, so that two runs over a folder feed the same sequence.
    std::sort(inside.begin(), inside.end());
    inputs.insert(inputs.end(), inside.begin(), inside.end());
  }
  return inputs;
}

}  // namespace
}  // namespace pixelvane

int main(int argc, char** argv) {
  using namespace pixelvane;
#ifdef PIXELVANE_FUZZ_INITIALIZE
  LLVMFuzzerInitialize(&argc, &argv);
#endif
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
    return 2;
  }
  const std::vector<fs::path> inputs = inputsNamed(argc, argv);
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
      return 1;
    }
    // The target sees exactly the file's bytes, in a buffer of their own
    // size, so that a read past the end is caught by the sanitizers.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    std::fprintf(stderr, "%s\n", input.string().c_str());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::fprintf(stderr, "%s inputs replayed\n", std::to_string(inputs.size()).c_str());
  return 0;
}

#include "load_report.h"

namespace pixelvane {

std::string loadReport(const LoadResult& loaded) {
  if (loaded.reason.empty()) return {};
  std::string line;
  if (loaded.format != PictureFormat::Unknown) {
    line = std::string(formatName(loaded.format)) + " error: ";
  } else if (loaded.code == LoadCode::CannotOpen) {
    // A file that does not open has no format yet. The dialogue still says
    // "BMP error: " before the reason, as its output has always read: the
    // dialogue's texts stay as they were.
    line = "BMP error: ";
  }
  line += loaded.reason;
  line += '\n';
  return line;
}

}  // namespace pixelvane

#include "load_report.h"

namespace pixelvane {

std::string loadReport(const LoadResult& loaded) {
  if (loaded.reason.empty()) return {};
  std::string line;
  if (loaded.format != PictureFormat::Unknown) {
    line = std::string(formatName(loaded.format)) + " error: ";
  } else if (loaded.code == LoadCode::CannotOpen) {
    // The words of the time when bitmaps were the one format read.
    line = "BMP error: ";
  }
  line += loaded.reason;
  line += '\n';
  return line;
}

}  // namespace pixelvane

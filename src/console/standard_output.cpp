#include "standard_output.h"

namespace pixelvane {

bool coloursWanted(bool outputShowsColours, const char* noColor) {
  return outputShowsColours && (noColor == nullptr || noColor[0] == '\0');
}

}  // namespace pixelvane

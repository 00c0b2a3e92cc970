// The line the dialogue shows under a load that was refused or not whole.
#pragma once

#include <string>

#include "load_result.h"

namespace pixelvane {

// "BMP error: <reason>" for what a reader said, with the reader's format in
// front ("PNG error: ", "JPEG error: "), and a line break; a file that did
// not open keeps the words it has always had. A file no reader was chosen
// for (empty, or of no format the program reads) gets its reason alone.
// Empty when there is nothing to tell.
std::string loadReport(const LoadResult& loaded);

}  // namespace pixelvane

// Names pasted on Windows: the backslash separates folders and "~" means
// nothing; a file URI names a drive.
#include "pasted_names.h"

namespace pixelvane {

PastedNameRules pastedNameRules() { return {false, {}, true}; }

}  // namespace pixelvane

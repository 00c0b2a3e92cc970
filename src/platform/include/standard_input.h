// Standard input as the bytes of a file, for a picture piped into the
// program.
#pragma once

#include <iosfwd>

namespace pixelvane {

// Standard input, switched to binary mode on Windows so that no CR LF is
// turned into LF and no Ctrl+Z ends it early; on other systems it is bytes
// already. Piped text the dialogue reads is left as it is until this is called.
std::istream& binaryStandardInput();

}  // namespace pixelvane

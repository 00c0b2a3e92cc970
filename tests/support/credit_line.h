// The first line of every image script, the credit, written out byte for
// byte (without its line break) for the tests to compare with.
#pragma once

#include <string>

namespace pixelvane {

inline const std::string creditLine =
    "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\"";

}  // namespace pixelvane

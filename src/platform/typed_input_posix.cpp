// Standard input's bytes are the typed text on POSIX systems.
#include <iostream>

#include "typed_input.h"

namespace pixelvane {

struct TypedInput::State {};

TypedInput::TypedInput() = default;
TypedInput::~TypedInput() = default;

std::istream& TypedInput::stream() { return std::cin; }

}  // namespace pixelvane

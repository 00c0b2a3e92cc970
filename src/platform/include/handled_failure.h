// What ended a step, for the code that catches it: whether the exception
// being handled is a want of memory, and the words for it. Every place that
// catches a failure asks here, so that all of them tell alike.
#pragma once

#include <string_view>

namespace pixelvane {

// The words for a want of memory.
inline constexpr std::string_view kNotEnoughMemory = "not enough memory";

// Whether the exception being handled is a want of memory: std::bad_alloc,
// or std::length_error, which a container throws for a size it cannot hold.
// Only inside a catch block.
bool handlingOutOfMemory() noexcept;

// The words for the exception being handled: kNotEnoughMemory for a want of
// memory, the what() of any other std::exception, and "stopped by an unknown
// failure" for anything else. Only inside a catch block; the words last as
// long as the exception. Needs no memory of its own.
std::string_view handledFailureWords() noexcept;

}  // namespace pixelvane

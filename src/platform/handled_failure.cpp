#include "handled_failure.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace pixelvane {

// Rethrowing the exception being handled makes no copy of it, so asking
// needs no memory.
bool handlingOutOfMemory() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::string_view handledFailureWords() noexcept {
  if (handlingOutOfMemory()) return kNotEnoughMemory;
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "stopped by an unknown failure";
  }
}

}  // namespace pixelvane

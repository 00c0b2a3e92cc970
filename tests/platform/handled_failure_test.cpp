// Every place that catches a failure tells it alike: a container's size it
// cannot hold is a want of memory as much as a failed allocation.
#include "handled_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixelvane {

namespace {

struct Thrown {
  const char* name;
  std::function<void()> raise;
  bool outOfMemory;
  std::string words;
};

TEST(HandledFailure, AWantOfMemoryIsToldAsOneWhateverThrewIt) {
  const std::vector<Thrown> cases = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, true, "not enough memory"},
      {"array size", [] { throw std::bad_array_new_length(); }, true, "not enough memory"},
      {"container size",
       [] {
         std::vector<int> values;
         values.reserve(values.max_size() + 1);
       },
       true, "not enough memory"},
      {"length_error", [] { throw std::length_error("basic_string::_M_create"); }, true,
       "not enough memory"},
      {"runtime_error", [] { throw std::runtime_error("the disk went away"); }, false,
       "the disk went away"},
      {"not an exception", [] { throw 7; }, false, "stopped by an unknown failure"},
  };
  for (const Thrown& thrown : cases) {
    SCOPED_TRACE(thrown.name);
    try {
      thrown.raise();
      ADD_FAILURE() << "nothing was thrown";
    } catch (...) {
      EXPECT_EQ(handlingOutOfMemory(), thrown.outOfMemory);
      EXPECT_EQ(std::string(handledFailureWords()), thrown.words);
      // Asking does not end the handling: the exception is still there.
      EXPECT_EQ(handlingOutOfMemory(), thrown.outOfMemory);
    }
  }
}

}  // namespace

}  // namespace pixelvane

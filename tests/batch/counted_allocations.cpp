// The program's operator new and delete, on malloc and free, counting each
// allocation. They live in a file of their own so that the compiler does
// not inline them into the code that calls them, where it would take a
// replaced delete calling free for a mismatch.
#include "counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace pixelvane {

std::size_t allocationsSoFar() { return allocations.load(std::memory_order_relaxed); }

}  // namespace pixelvane

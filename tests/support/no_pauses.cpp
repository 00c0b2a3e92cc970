// Preloaded into the program by the tests on POSIX systems, so that a
// dialogue's conversion does not wait 1.25 s: a relative sleep of exactly
// one of the pauses' lengths (500 ms or 250 ms) returns at once. Every other
// sleep sleeps, and the program itself is the one that ships.
#include <dlfcn.h>
#include <time.h>

namespace {

bool isPause(const timespec* request) {
  return request != nullptr && request->tv_sec == 0 &&
         (request->tv_nsec == 500'000'000 || request->tv_nsec == 250'000'000);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's own calls, looked up as the library is loaded, before the
// program runs: a function's static would need the C++ runtime's guard, and
// the library would bring that runtime into the program.
using Nanosleep = int (*)(const timespec*, timespec*);
using ClockNanosleep = int (*)(clockid_t, int, const timespec*, timespec*);
const Nanosleep realNanosleep = next<Nanosleep>("nanosleep");
const ClockNanosleep realClockNanosleep = next<ClockNanosleep>("clock_nanosleep");

}  // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  if (isPause(request)) return 0;
  return realNanosleep(request, remaining);
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remaining) {
  if (flags == 0 && isPause(request)) return 0;
  return realClockNanosleep(clock, flags, request, remaining);
}

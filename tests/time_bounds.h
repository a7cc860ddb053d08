// Upper bounds on time in tests. Sanitizer builds run the code several times
// slower, so their test programs are compiled with a larger VORN_TEST_SLOWDOWN
// (tests/CMakeLists.txt); the plain build keeps its tight bounds. Lower bounds
// (a wait that must last at least so long) are never scaled.
#pragma once

#include <chrono>

#ifndef VORN_TEST_SLOWDOWN
#define VORN_TEST_SLOWDOWN 1
#endif

namespace timebound {

constexpr int kSlowdown = VORN_TEST_SLOWDOWN;

// An upper bound in milliseconds (elapsed or CPU time), scaled for the build.
constexpr long ms(long bound) {
  return bound * kSlowdown;
}
constexpr double cpuMs(double bound) {
  return bound * kSlowdown;
}

// The same for a duration.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> upTo(std::chrono::duration<Rep, Period> bound) {
  return bound * kSlowdown;
}

}  // namespace timebound

// The check of a fuzz target: a property that does not hold ends the process
// with the failed condition on standard error, in every build type (assert
// would vanish under NDEBUG), so that libFuzzer keeps the input as a crash
// and the corpus replay of the ordinary build fails.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzcheck

#define FUZZ_CHECK(condition)                                          \
  do {                                                                 \
    if (!(condition)) fuzzcheck::fail(#condition, __FILE__, __LINE__); \
  } while (false)

// A new, empty folder for a fuzz target's files: in memory (/dev/shm) where
// that can be written, else in /tmp. The target removes it again at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_check.h"

inline std::string makeScratchFolder() {
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/vorn-fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  return pattern;
}

// The process on a POSIX system.
#include "common/process_environment.h"

#include <unistd.h>

#include <cstdlib>

// Thin wrappers over the system's calls for the process number and environment; setting a variable
// replaces any value already there.
unsigned long processNumber() {
  return static_cast<unsigned long>(::getpid());
}

void setEnvironmentValue(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void clearEnvironmentValue(const std::string& name) {
  ::unsetenv(name.c_str());
}

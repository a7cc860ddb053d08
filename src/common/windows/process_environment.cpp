// The process on Windows.
#include "common/process_environment.h"

#include <stdlib.h>

#include "common/windows/windows_files.h"

unsigned long processNumber() {
  return GetCurrentProcessId();
}

// Through the C runtime, which keeps its own copy of the environment (what
// getenv reads) and passes the change on to the system's. The runtime takes
// an empty value for the removal of the variable: a variable set to "" is
// gone here.
void setEnvironmentValue(const std::string& name, const std::string& value) {
  _wputenv_s(wideText(name).c_str(), wideText(value).c_str());
}

void clearEnvironmentValue(const std::string& name) {
  _wputenv_s(wideText(name).c_str(), L"");
}

// The user's folders on a POSIX system: the home folder and the XDG state
// folder; and whether a settings file can be written there.
#include "common/app_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/app_paths.h"

std::string userConfigFolder() {
  const char* home = std::getenv("HOME");
  if (home) return *home ? home : "/";
  const char* name = std::getenv("USER");
  if (!name) name = std::getenv("LOGNAME");
  const passwd* entry = name ? ::getpwnam(name) : nullptr;
  if (!entry) entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir && *entry->pw_dir ? entry->pw_dir : "/";
}

std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vorn";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/vorn";
  return {};
}

bool canWriteFile(const std::string& path) {
  struct stat st {};
  // What is there and is no regular file (a named pipe, a device) is never
  // written: it is not replaced by a file either.
  if (::stat(path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
  // Only the slash separates folders here: "/opt/tool\\vorn.cfg" lies in /opt.
  const auto slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The window's command line.
#include "app/command_line.h"

#include <cstring>

#include "common/build_info.h"

namespace {

// The toolkit's own options (its display, the window class), which it takes
// from the command line itself: those with a value, given after "=" or as
// the next argument, and those without.
const char* const TOOLKIT_OPTIONS_WITH_VALUE[] = {
    "--display",   "--screen",       "--class",     "--name",        "--gtk-module",
    "--gdk-debug", "--gdk-no-debug", "--gtk-debug", "--gtk-no-debug"};
const char* const TOOLKIT_FLAGS[] = {"--g-fatal-warnings", "--sync"};

// How many arguments the toolkit option at args[i] takes, itself included; 0
// when it is none of the toolkit's.
std::size_t toolkitOptionLength(const std::vector<std::string>& args, std::size_t i) {
  const std::string& arg = args[i];
  for (const char* flag : TOOLKIT_FLAGS) {
    if (arg == flag) return 1;
  }
  for (const char* option : TOOLKIT_OPTIONS_WITH_VALUE) {
    const std::size_t n = std::strlen(option);
    if (arg.compare(0, n, option) != 0) continue;
    if (arg.size() == n) return i + 1 < args.size() ? 2 : 0;
    if (arg[n] == '=') return 1;
  }
  return 0;
}

}  // namespace

StartupRequest parseCommandLine(const std::vector<std::string>& args) {
  StartupRequest request;
  // "-r FILE" and "-- FILE" name the file whatever it looks like.
  if (args.size() == 3 && (args[1] == "-r" || args[1] == "--")) {
    request.file = args[2];
    return request;
  }
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      request.action = StartupRequest::Action::Help;
      return request;
    }
  }
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--version") {
      request.action = StartupRequest::Action::Version;
      return request;
    }
  }
  // Every option is one the window knows: a mistyped one would otherwise
  // start the window as if nothing were wrong.
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') continue;
    if (arg == "-r") {
      if (i + 1 == args.size()) {
        request.action = StartupRequest::Action::Error;
        request.error = "option '-r' needs the name of a program file";
        return request;
      }
      ++i;
      continue;
    }
    if (const std::size_t length = toolkitOptionLength(args, i)) {
      i += length - 1;
      continue;
    }
    request.action = StartupRequest::Action::Error;
    request.error = "unknown option '" + arg + "'";
    return request;
  }
  // One file name, as a file manager passes it.
  if (args.size() == 2 && !args[1].empty() && args[1][0] != '-') request.file = args[1];
  return request;
}

std::string usageText() {
  return "Usage: vorn [FILE]\n"
         "       vorn -r FILE\n"
         "Write and run frequency programs on a Vorn frequency generator.\n"
         "\n"
         "  FILE, -r FILE   load the program file FILE into the editor at start\n"
         "                  (without it, the program file used last)\n"
         "  -h, --help      print this help and end\n"
         "      --version   print the version and end\n"
         "\n"
         "The environment variable VORN_DEVICE_DIR names a folder to look for the\n"
         "generator in instead of /dev. The help book (Help menu, F1) describes\n"
         "every command; vornctl gives them without a window.\n";
}

std::string errorText(const StartupRequest& request) {
  return "vorn: " + request.error + "\n\n" + usageText();
}

std::string versionText() {
  return std::string("vorn ") + VORN_VERSION_TEXT + "\n";
}

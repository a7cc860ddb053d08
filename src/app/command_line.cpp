// The window's command line.
#include "app/command_line.h"

#include "common/build_info.h"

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

std::string versionText() {
  return std::string("vorn ") + VORN_VERSION_TEXT + "\n";
}

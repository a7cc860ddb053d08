// The window's command line: "vorn", "vorn FILE", "vorn -r FILE", and
// "--help" and "--version", which print and end before any window (or
// display) is needed. An option the window does not know (and "-r" without
// a file) is an error told with the usage, before any window too; the
// display options of the toolkit pass. Other arguments are ignored and the
// window starts as without them. No toolkit code here.
#pragma once

#include <string>
#include <vector>

struct StartupRequest {
  enum class Action { Start, Help, Version, Error } action = Action::Start;
  // The program file to load at start; empty for none.
  std::string file;
  // Error: what was wrong, in a line without its end.
  std::string error;
};

// args: the whole command line, the program's own name first.
StartupRequest parseCommandLine(const std::vector<std::string>& args);

// What --help and --version print.
std::string usageText();
// What an Error prints (to standard error): what was wrong, then the usage.
std::string errorText(const StartupRequest& request);
std::string versionText();

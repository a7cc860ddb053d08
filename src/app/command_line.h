// The window's command line: "vorn", "vorn FILE", "vorn -r FILE", and
// "--help" and "--version", which print and end before any window (or
// display) is needed. Other arguments are ignored and the window starts as
// without them. No toolkit code here.
#pragma once

#include <string>
#include <vector>

struct StartupRequest {
  enum class Action { Start, Help, Version } action = Action::Start;
  // The program file to load at start; empty for none.
  std::string file;
};

// args: the whole command line, the program's own name first.
StartupRequest parseCommandLine(const std::vector<std::string>& args);

// What --help and --version print.
std::string usageText();
std::string versionText();

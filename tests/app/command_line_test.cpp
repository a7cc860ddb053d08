// The window's command line: which forms name a program file, and --help and
// --version answered by the built program without a display.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "../cli/vornctl_process.h"
#include "common/build_info.h"

namespace {

using Action = StartupRequest::Action;

TEST(CommandLine, Forms) {
  const struct {
    std::vector<std::string> args;
    Action action;
    const char* file;
  } cases[] = {
      {{"vorn"}, Action::Start, ""},
      {{"vorn", "prog.frq"}, Action::Start, "prog.frq"},
      {{"vorn", "/home/u/My Programs/a b.frq"}, Action::Start, "/home/u/My Programs/a b.frq"},
      {{"vorn", "-r", "prog.frq"}, Action::Start, "prog.frq"},
      // After -r or -- a name is a file's whatever it looks like.
      {{"vorn", "-r", "--help"}, Action::Start, "--help"},
      {{"vorn", "--", "-odd.frq"}, Action::Start, "-odd.frq"},
      {{"vorn", "--help"}, Action::Help, ""},
      {{"vorn", "-h"}, Action::Help, ""},
      {{"vorn", "prog.frq", "--help"}, Action::Help, ""},
      {{"vorn", "--version"}, Action::Version, ""},
      {{"vorn", "--version", "--help"}, Action::Help, ""},
      // An option the window does not know is an error, told before any window.
      {{"vorn", "-rx", "prog.frq"}, Action::Error, ""},
      {{"vorn", "-x"}, Action::Error, ""},
      {{"vorn", "--bogus"}, Action::Error, ""},
      {{"vorn", "prog.frq", "--versoin"}, Action::Error, ""},
      {{"vorn", "-r"}, Action::Error, ""},
      // The toolkit's display options are the toolkit's to take.
      {{"vorn", "--display", ":3", "prog.frq"}, Action::Start, ""},
      {{"vorn", "--display=:3"}, Action::Start, ""},
      {{"vorn", "--sync"}, Action::Start, ""},
      {{"vorn", "-", "x"}, Action::Start, ""},
      // Other arguments are ignored: the window starts without a file.
      {{"vorn", "-r", "prog.frq", "x"}, Action::Start, ""},
      {{"vorn", "a.frq", "b.frq"}, Action::Start, ""},
      {{"vorn", ""}, Action::Start, ""},
      {{}, Action::Start, ""},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += "[" + arg + "]";
    SCOPED_TRACE(line);
    const StartupRequest request = parseCommandLine(c.args);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.file, c.file);
  }
}

// The built program answers without a display (a desktop's menu, a terminal
// over ssh) and ends with status 0; nothing goes to standard error.
TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
  const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};
  const vornctltest::Result help = vornctltest::run(VORN_PATH, {"--help"}, "", noDisplay);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, usageText());
  EXPECT_EQ(help.out.rfind("Usage: vorn [FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const vornctltest::Result version = vornctltest::run(VORN_PATH, {"--version"}, "", noDisplay);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("vorn ") + VORN_VERSION_TEXT + "\n");
  EXPECT_EQ(version.err, "");
}

// A wrong option ends at once with status 2 and says what was wrong, with the
// usage, on standard error: no window opens as if nothing were wrong.
TEST(CommandLine, UnknownOptionIsAnErrorWithTheUsage) {
  const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};
  const vornctltest::Result bogus = vornctltest::run(VORN_PATH, {"--bogus"}, "", noDisplay);
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(bogus.err, "vorn: unknown option '--bogus'\n\n" + usageText());
  const vornctltest::Result lone = vornctltest::run(VORN_PATH, {"-r"}, "", noDisplay);
  EXPECT_EQ(lone.exitCode, 2);
  EXPECT_EQ(lone.err.rfind("vorn: option '-r' needs the name of a program file\n", 0), 0u)
      << lone.err;
}

}  // namespace

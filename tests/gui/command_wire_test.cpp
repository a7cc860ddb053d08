// The window's commands against the table of bytes that vornctl's tests use
// too (tests/shared/command_wire.h): both front ends put the same bytes on
// the wire for the same command.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim_window.h"
#include "window_wire_commands.h"

namespace {

using CommandWireTest = SimWindowTest;

TEST_F(CommandWireTest, SameBytesAsVornctl) {
  std::filesystem::create_directories(folder / "bin/firmware");
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const std::string programFile = folder / commandwire::PROGRAM_FILE_NAME;
  putFile(programFile, commandwire::PROGRAM_TEXT);
  const auto commands = commandwire::windowCommands(frame, prompter, programFile);
  for (const commandwire::Case& c : commandwire::cases()) {
    SCOPED_TRACE(c.command);
    sim.clearReceived();
    commands.at(c.command)();
    EXPECT_EQ(wire(c.expected.size()), c.expected);
  }
}

}  // namespace

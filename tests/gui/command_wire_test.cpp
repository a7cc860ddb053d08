// The window's commands against the table of bytes that vornctl's tests use
// too (tests/shared/command_wire.h): both front ends put the same bytes on
// the wire for the same command.
#include "../shared/command_wire.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "sim_window.h"

namespace {

using CommandWireTest = SimWindowTest;

TEST_F(CommandWireTest, SameBytesAsVornctl) {
  std::filesystem::create_directories(folder / "bin/firmware");
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const std::string programFile = folder / commandwire::PROGRAM_FILE_NAME;
  putFile(programFile, commandwire::PROGRAM_TEXT);
  const auto confirm = [this](int times) {
    for (int i = 0; i < times; ++i) prompter.answerMessage(prompts::Answer::Ok);
  };
  const std::map<std::string, std::function<void()>> commands = {
      {"stop", [&] { sendCommand(frame, ID_STOP); }},
      {"info", [&] { sendCommand(frame, ID_DEVICE_INFO); }},
      {"keypad", [&] { sendCommand(frame, ID_KEYPAD_STATUS); }},
      {"delete-autorun",
       [&] {
         confirm(1);
         sendCommand(frame, ID_DELETE_AUTORUN);
       }},
      {"run --stand-alone",
       [&] {
         programEditor->SetValue(wxString::FromUTF8(commandwire::PROGRAM_TEXT));
         sendCommand(frame, ID_RUN_STAND_ALONE);
       }},
      {"copy",
       [&] {
         confirm(1);
         prompter.answerFiles({programFile});
         sendCommand(frame, ID_COPY_TO_RIRE);
       }},
      {"upgrade",
       [&] {
         confirm(2);
         sendCommand(frame, ID_UPGRADE_FIRMWARE);
       }},
  };
  for (const commandwire::Case& c : commandwire::cases()) {
    SCOPED_TRACE(c.command);
    sim.clearReceived();
    commands.at(c.command)();
    EXPECT_EQ(wire(c.expected.size()), c.expected);
  }
}

}  // namespace

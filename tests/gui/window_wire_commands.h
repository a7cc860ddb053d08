// How the window's tests give each command of the wire table
// (tests/shared/command_wire.h): its menu command, with the questions it
// asks answered, whether the generator is on a pseudo-terminal or behind a
// serial port server.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "../shared/command_wire.h"
#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace commandwire {

// programFile: the program file that copy is given.
inline std::map<std::string, std::function<void()>> windowCommands(MyFrame* frame,
                                                                   ScriptedPrompter& prompter,
                                                                   const std::string& programFile) {
  const auto confirm = [&prompter](int times) {
    for (int i = 0; i < times; ++i) prompter.answerMessage(prompts::Answer::Ok);
  };
  return {
      {"stop", [=] { sendCommand(frame, ID_STOP); }},
      {"info", [=] { sendCommand(frame, ID_DEVICE_INFO); }},
      {"keypad", [=] { sendCommand(frame, ID_KEYPAD_STATUS); }},
      {"delete-autorun",
       [=] {
         confirm(1);
         sendCommand(frame, ID_DELETE_AUTORUN);
       }},
      {"run --stand-alone",
       [=] {
         frame->editor()->SetValue(wxString::FromUTF8(PROGRAM_TEXT));
         sendCommand(frame, ID_RUN_STAND_ALONE);
       }},
      {"copy",
       [=, &prompter] {
         confirm(1);
         prompter.answerFiles({programFile});
         sendCommand(frame, ID_COPY_TO_RIRE);
       }},
      {"upgrade",
       [=] {
         confirm(2);
         sendCommand(frame, ID_UPGRADE_FIRMWARE);
       }},
  };
}

}  // namespace commandwire

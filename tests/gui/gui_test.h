// Helpers of the GUI tests: waiting for posted events with a deadline, and a
// main window built for a test with its own settings folder.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../shared/temp_folder.h"
#include "app/my_frame.h"
#include "scripted_prompter.h"

// Lets the event loop run (pending and idle events) until condition holds or
// the deadline passes; returns the condition's last value.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Whether window is still among the toolkit's top-level windows.
bool isTopLevel(const wxWindow* window);

// Builds the main window as if started as <folder>/bin/vorn with the extra
// arguments; its settings file is therefore <folder>/bin/vorn.cfg.
MyFrame* makeFrame(const TempFolder& folder, const std::vector<wxString>& extraArgs = {});

// Closes the window through Exit and waits until it is gone.
void closeFrame(MyFrame* frame);

inline std::string settingsPath(const TempFolder& folder) {
  return folder / "bin/vorn.cfg";
}

// Waits until the poller has carried out the stop request of start-up and its
// display operations are applied, so that a test's own use of the device
// record and the editor cannot meet it.
void waitForStartupStop(MyFrame* frame);

// Sends a command to the window as a menu would, handled at once.
void sendCommand(MyFrame* frame, int id);

// A main window built for one test, with its own settings folder, and a
// scripted prompter that answers (and records) its questions.
struct MainWindowTest : ::testing::Test {
  TempFolder folder;
  ScriptedPrompter prompter;
  MyFrame* frame = nullptr;

  void SetUp() override {
    std::filesystem::create_directories(folder / "bin");
    frame = makeFrame(folder);
    waitForStartupStop(frame);
  }
  void TearDown() override {
    if (frame) closeFrame(frame);
  }
};

// The keys of the window: every key the help book's list names, pressed as a
// user presses it, reaches the command the list says; Ctrl+Q takes the Exit
// path, with the stop sequence on the wire first.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/ser_poller.h"
#include "scripted_prompter.h"
#include "sim_window.h"

namespace {

struct Key {
  int modifiers = wxMOD_NONE;
  int code = 0;
};

// "Ctrl+Shift+S", "Alt-N", "F5", "Shift+F3".
bool parseKey(const std::string& text, Key& key) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if ((c == '+' || c == '-') && !part.empty()) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "Ctrl") {
      key.modifiers |= wxMOD_CONTROL;
    } else if (parts[i] == "Shift") {
      key.modifiers |= wxMOD_SHIFT;
    } else if (parts[i] == "Alt") {
      key.modifiers |= wxMOD_ALT;
    } else {
      return false;
    }
  }
  const std::string& name = parts.back();
  if (name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0]))) {
    // Pressed as the letter's key: an upper-case code would add Shift.
    key.code = std::tolower(static_cast<unsigned char>(name[0]));
  } else if (name.size() >= 2 && name[0] == 'F') {
    key.code = WXK_F1 + std::stoi(name.substr(1)) - 1;
  } else {
    return false;
  }
  return true;
}

struct ListedKey {
  std::string keyText;
  std::string command;
};

// The rows of the help book's list of keys: each key of the first cell (keys
// are separated by ", ") with the command the second cell names (its text
// up to a ":").
std::vector<ListedKey> listedKeys() {
  std::ifstream in(VORN_SOURCE_DIR "/help/shortcuts.html");
  std::stringstream html;
  html << in.rdbuf();
  const std::string text = html.str();
  // Parsed by hand: the library's regular expressions set off a false
  // "may be used uninitialized" of the compiler in the sanitizer build.
  const auto withoutTags = [](const std::string& markup) {
    std::string plain;
    bool inTag = false;
    for (const char c : markup) {
      if (c == '<') inTag = true;
      if (!inTag) plain += c;
      if (c == '>') inTag = false;
    }
    return plain;
  };
  const std::string rowStart = "<tr><td>", cellBreak = "</td><td>", rowEnd = "</td></tr>";
  std::vector<ListedKey> keys;
  for (std::size_t at = text.find(rowStart); at != std::string::npos;
       at = text.find(rowStart, at + 1)) {
    const std::size_t first = at + rowStart.size();
    const std::size_t second = text.find(cellBreak, first);
    const std::size_t end = text.find(rowEnd, first);
    if (second == std::string::npos || end == std::string::npos || second > end) continue;
    const std::size_t third = text.rfind(cellBreak, end);
    if (third == second) continue;  // a row of two cells is no key row
    // The keys and the menu are plain text; a row with markup there is none.
    const std::string keysCell = text.substr(first, second - first);
    const std::string whereCell =
        text.substr(third + cellBreak.size(), end - third - cellBreak.size());
    if (keysCell.find('<') != std::string::npos || whereCell.find('<') != std::string::npos)
      continue;
    std::string command =
        withoutTags(text.substr(second + cellBreak.size(), third - second - cellBreak.size()));
    command = command.substr(0, command.find(':'));
    std::stringstream cell(keysCell);
    for (std::string keyText; std::getline(cell, keyText, ',');) {
      keyText.erase(0, keyText.find_first_not_of(' '));
      keys.push_back({keyText, command});
    }
  }
  return keys;
}

const std::map<std::string, int>& commandIds() {
  static const std::map<std::string, int> ids{
      {"New", ID_NEW},
      {"Open", ID_OPEN},
      {"Save", ID_SAVE},
      {"Save As...", ID_SAVE_AS},
      {"Goto Line...", ID_GOTO_LINE},
      {"Run Stand Alone", ID_RUN_STAND_ALONE},
      {"Stop", ID_STOP},
      {"Copy To RIre", ID_COPY_TO_RIRE},
      {"Exit", ID_EXIT},
      {"Device Info", ID_DEVICE_INFO},
      {"Key pad status", ID_KEYPAD_STATUS},
      {"About", wxID_ABOUT},
      {"Help", ID_HELP},
      {"Run", ID_RUN},
      {"Control 4", ID_RUN_CONTROL4},
      {"Control 6", ID_RUN_CONTROL6},
      {"Control 7", ID_RUN_CONTROL7},
      {"Find", ID_FIND},
      {"Find next", ID_FIND_NEXT},
      {"Find previous", ID_FIND_PREVIOUS},
      {"Replace", ID_REPLACE},
      {"Undo", ID_UNDO},
      {"Redo", ID_REDO},
  };
  return ids;
}

// Catches the window's commands on their way, so that none of them runs;
// unbound when it goes.
struct CommandCatcher : wxEvtHandler {
  explicit CommandCatcher(wxWindow* window) {
    window->Bind(wxEVT_MENU, &CommandCatcher::onCommand, this);
  }
  void onCommand(wxCommandEvent& event) { reached.push_back(event.GetId()); }
  std::vector<int> reached;
};

// Real key presses go to the window under the pointer (no window manager).
void pointAtTheEditor(MyFrame* frame, wxUIActionSimulator& keys) {
  frame->Raise();
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(40, 20));
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
}

using KeysTest = MainWindowTest;

// Each key of the help book's list, pressed while the editor has the focus
// (the editor keeps many keys for itself), reaches its command and no other.
// The commands are caught on their way, so that none of them runs.
TEST_F(KeysTest, EveryListedKeyReachesItsCommand) {
  const std::vector<ListedKey> listed = listedKeys();
  ASSERT_GE(listed.size(), 29u) << "the help book's list of keys was not read";
  CommandCatcher catcher(frame);
  std::vector<int>& reached = catcher.reached;
  wxUIActionSimulator keys;
  pointAtTheEditor(frame, keys);
  frame->editor()->SetValue("f 1\n");
  std::set<int> covered;
  for (const ListedKey& entry : listed) {
    SCOPED_TRACE(entry.keyText + " " + entry.command);
    Key key;
    ASSERT_TRUE(parseKey(entry.keyText, key)) << "a key the test cannot press";
    const auto id = commandIds().find(entry.command);
    ASSERT_NE(id, commandIds().end()) << "a command the test does not know";
    reached.clear();
    keys.Char(key.code, key.modifiers);
    EXPECT_TRUE(WaitFor([&] { return !reached.empty(); }, std::chrono::seconds(2)));
    WaitFor([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(reached, std::vector<int>{id->second});
    // A key the window missed may have opened a menu or typed into the editor.
    if (reached.empty()) keys.Char(WXK_ESCAPE);
    EXPECT_EQ(frame->editor()->GetValue(), "f 1\n");
    covered.insert(id->second);
  }
  // Every key beside the menus' is listed.
  for (const int id : {ID_NEW, ID_OPEN, ID_SAVE, ID_SAVE_AS, ID_GOTO_LINE, ID_FIND, ID_FIND_NEXT,
                       ID_FIND_PREVIOUS, ID_REPLACE, ID_UNDO, ID_REDO, ID_EXIT, ID_HELP, ID_RUN,
                       ID_RUN_CONTROL4, ID_RUN_CONTROL6, ID_RUN_CONTROL7})
    EXPECT_EQ(covered.count(id), 1u) << "not in the help book: " << id;
  EXPECT_TRUE(prompter.asked.empty());
}

// Undo and redo reach the program's text from the keys, also while the
// focus is in the find bar; not while a run has made it read-only.
TEST_F(KeysTest, UndoAndRedoKeys) {
  wxUIActionSimulator keys;
  pointAtTheEditor(frame, keys);
  keys.Text("ab");
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "ab"; }));
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue().empty(); }));
  keys.Char('y', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "ab"; }));
  keys.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return frame->FindFocus() != frame->editor(); }));
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue().empty(); }));
  keys.Char('y', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "ab"; }));
  frame->editor()->SetEditable(false);
  keys.Char('z', wxMOD_CONTROL);
  WaitFor([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(frame->editor()->GetValue(), "ab");
  frame->editor()->SetEditable(true);
  frame->editor()->DiscardEdits();
}

using ExitKeyTest = SimWindowTest;

// Ctrl+Q asks about unsaved edits as Exit does, then stops the generator
// (wake-up and the ten stop bytes) before the window goes.
TEST_F(ExitKeyTest, CtrlQTakesTheExitPath) {
  wxUIActionSimulator keys;
  pointAtTheEditor(frame, keys);
  keys.Text("x");
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "x"; }));
  sim.clearReceived();
  prompter.answerMessage(prompts::Answer::Cancel);
  keys.Char('q', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return prompter.asked.size() == 1; }));
  expectSaveQuestion(prompter.asked[0], "Save the new program?", "Exit");
  WaitFor([] { return false; }, std::chrono::milliseconds(400));
  EXPECT_TRUE(isTopLevel(frame)) << "Cancel keeps the window";

  prompter.answerMessage(prompts::Answer::Discard);
  MyFrame* closing = frame;
  keys.Char('q', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([closing] { return !isTopLevel(closing); }));
  frame = nullptr;
  Bytes expected{0x00, 0x15, 0x16, 0x17, 0x18};  // the wake-up of the node
  expected.insert(expected.end(), 10, 0x02);
  EXPECT_EQ(wire(expected.size()), expected);
}

}  // namespace

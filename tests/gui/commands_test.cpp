// Menus, the dispatch of every command identifier, and the refusal of
// commands while a monitored run is polled.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/command_ids.h"
#include "app/menus.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/ser_poller.h"
#include "scripted_prompter.h"

namespace {

using CommandsTest = MainWindowTest;

// One expected menu entry. The label carries the key after its tab, as in "&New\tAlt-N". A
// separator is written {sep, "", ""}: its texts only fill the fields, because expectMenu compares
// nothing but id and kind for it. The pointers refer to string literals, so nothing here has to be
// freed.
struct Item {
  int id;
  const char* label;
  const char* help;
};

// Compares a menu with its table by position, so a moved item fails as well as a changed one. The
// count is asserted first, which keeps FindItemByPosition within range. That ASSERT leaves only
// this helper: the calling test goes on to its next menu.
void expectMenu(const wxMenu* menu, const std::vector<Item>& items) {
  ASSERT_EQ(menu->GetMenuItemCount(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const wxMenuItem* item = menu->FindItemByPosition(i);
    SCOPED_TRACE(items[i].label);
    EXPECT_EQ(item->GetId(), items[i].id);
    EXPECT_EQ(item->IsSeparator(), items[i].id == wxID_SEPARATOR);
    // A separator has no label or help worth comparing, so the rest is for real items.
    if (item->IsSeparator()) continue;
    // An item that opens a submenu is of normal kind too, so Recent Files and RIre need no case of
    // their own.
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(items[i].label));
    EXPECT_EQ(item->GetHelp(), wxString::FromUTF8(items[i].help));
  }
}

// The File, Tools and Help menus begin with the items they have always had,
// as they were; the Edit and Run menus, and the items after those, are what
// a desktop program has besides. Every item's label shows its key.
TEST_F(CommandsTest, MenuBar) {
  wxMenuBar* bar = frame->GetMenuBar();
  // Asserted, since the lines below index the menus 0 to 4.
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
  EXPECT_EQ(bar->GetMenuLabel(2), "R&un");
  EXPECT_EQ(bar->GetMenuLabel(3), "&Tools");
  EXPECT_EQ(bar->GetMenuLabel(4), "&Help");
  const int sep = wxID_SEPARATOR;
  // Most ids of this menu are written as numbers, so a changed value behind a command's constant
  // fails here. The Edit and Run tables use the constants and would follow such a change.
  expectMenu(bar->GetMenu(0), {{3, "&New\tAlt-N", "Create new file"},
                               {4, "&Open\tAlt-O", "Open an existing file"},
                               {100, "Recent Files", "Open a program file opened or saved lately"},
                               {6, "&Save\tAlt-S", "Save current file"},
                               {7, "Save &As...\tAlt-A", "Save current file"},
                               {28, "Save Run &Log...", "Save the log of the current run as CSV"},
                               {25, "&Goto Line...\tAlt-G", "Goto a specific line in the program"},
                               {sep, "", ""},
                               {23, "&Run Stand Alone\tAlt-R", "Run current program stand alone"},
                               {8, "Sto&p\tAlt-T", "Stop current program"},
                               {sep, "", ""},
                               {18, "RIre", ""},
                               {sep, "", ""},
                               {1, "E&xit\tAlt-X", "Exit Vorn"}});
  // Positions count from 0 and include separators: New is 0, the first separator 7, and RIre 11.
  // An item added above RIre moves this number.
  const wxMenu* rire = bar->GetMenu(0)->FindItemByPosition(11)->GetSubMenu();
  ASSERT_NE(rire, nullptr);
  expectMenu(rire,
             {{15, "&Copy To RIre\tAlt-C", "Copy files to generator"}, {17, "Delete AutoRun", ""}});
  // Goto Line stands here with Ctrl+G and in the File menu with Alt-G: one command, two items,
  // each showing a different key.
  expectMenu(bar->GetMenu(1),
             {{ID_UNDO, "&Undo\tCtrl+Z", "Take back the last change to the program"},
              {ID_REDO, "&Redo\tCtrl+Y", "Make the change taken back again"},
              {sep, "", ""},
              {ID_CUT, "Cu&t\tCtrl+X", "Move the selected text to the clipboard"},
              {ID_COPY, "&Copy\tCtrl+C", "Copy the selected text to the clipboard"},
              {ID_PASTE, "&Paste\tCtrl+V", "Put the clipboard's text in place of the selection"},
              {ID_SELECT_ALL, "Select &All\tCtrl+A", "Select the whole text"},
              {sep, "", ""},
              {ID_FIND, "&Find...\tCtrl+F", "Find text in the program (the find bar)"},
              {ID_FIND_NEXT, "Find &Next\tF3", "Find the next match"},
              {ID_FIND_PREVIOUS, "Find Pre&vious\tShift+F3", "Find the previous match"},
              {ID_REPLACE, "R&eplace...\tCtrl+H", "Replace text in the program (the find bar)"},
              {sep, "", ""},
              {ID_GOTO_LINE, "&Goto Line...\tCtrl+G", "Goto a specific line in the program"}});
  expectMenu(
      bar->GetMenu(2),
      {{ID_RUN, "&Run\tF5", "Run the program on the generator and watch it live"},
       {ID_RUN_STAND_ALONE, "Run &Stand Alone\tAlt-R", "Run current program stand alone"},
       {ID_STOP, "Sto&p\tAlt-T", "Stop current program"},
       {sep, "", ""},
       {ID_RUN_CONTROL4, "P&ause or Go On\tF6",
        "Send run control code 0x04 (Control 4) to the running program: pause, again to go on"},
       {ID_RUN_CONTROL6, "&Hold or Go On\tF7",
        "Send run control code 0x06 (Control 6) to the running program: hold, again to go on"},
       {ID_RUN_CONTROL7, "S&kip to the Next Line\tF8",
        "Send run control code 0x07 (Control 7) to the running program: skip to the next line"},
       {sep, "", ""},
       {ID_GRS_HITS, "&GRS Hits", "Put the GRS hits of the last monitored run into the editor"}});
  expectMenu(bar->GetMenu(3),
             {{11, "Upgrade Firmware...", ""},
              {21, "Device &Info\tAlt-I", "Display RIre information"},
              {22, "Ke&y pad status\tAlt-Y", "Display key pad status info"},
              {sep, "", ""},
              {ID_PREPARE_FIRMWARE, "&Prepare Firmware",
               "Make the firmware image firmware/vorn.bin from the raw firmware firmware/vorn.b"},
              {ID_PROPERTIES, "&Generator...", "Choose the generator by its USB serial number"}});
  expectMenu(bar->GetMenu(4), {{2, "&Help...", "Show Help"},
                               {5014, "&About\tAlt-B", "Show about dialog"},
                               {sep, "", ""},
                               {ID_KEYBOARD_SHORTCUTS, "&Keyboard shortcuts",
                                "Show the keys of every command (the help book's list)"}});
}

// Catches the window's commands on their way, so that none of them runs;
// unbound when it goes.
struct CommandCatcher : wxEvtHandler {
  // A handler bound later is tried before those bound earlier and before the event tables, so the
  // catcher gets the command ahead of the window's own handler.
  explicit CommandCatcher(wxWindow* window) : window_(window) {
    window->Bind(wxEVT_MENU, &CommandCatcher::onCommand, this);
  }
  // Unbind finds the entry by the same function and object that Bind was given. The window must
  // outlive the catcher.
  ~CommandCatcher() override { window_->Unbind(wxEVT_MENU, &CommandCatcher::onCommand, this); }
  // There is no event.Skip() here: without it the event counts as handled and goes no further,
  // which is what keeps the real command from running.
  void onCommand(wxCommandEvent& event) { reached.push_back(event.GetId()); }
  std::vector<int> reached;

 private:
  wxWindow* window_;
};

// Each item, chosen as the toolkit delivers a choice, sends its command to
// the window, once. Every command of a tool or of a key has an item, and the
// item shows the key (the items of the first three menus keep the Alt key
// they always showed: their Ctrl key and F1 are listed in the help book), and
// the tool's tip names the same key.
TEST_F(CommandsTest, EveryItemSendsItsCommandAndShowsItsKeys) {
  wxMenuBar* bar = frame->GetMenuBar();
  // A multimap, because a command may sit in two menus with different keys: Goto Line is entered
  // with both "Alt-G" and "Ctrl+G".
  std::multimap<int, wxString> keysShown;  // by command
  // Held in a std::function so that the lambda can call itself by name for submenus.
  std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator()) continue;
      // The entry that opens a submenu is not chosen itself; the items inside it are walked
      // instead.
      if (item->IsSubMenu()) {
        walk(item->GetSubMenu());
        continue;
      }
      SCOPED_TRACE(item->GetItemLabel().utf8_string());
      // A new catcher for each item, so its list starts empty. The comparison with a one-element
      // vector then fails on a missing command, a doubled one and a wrong id alike.
      CommandCatcher catcher(frame);
      EXPECT_TRUE(menu->SendEvent(item->GetId()));
      EXPECT_EQ(catcher.reached, std::vector<int>{item->GetId()});
      const wxString label = item->GetItemLabel();
      // "&Undo\tCtrl+Z" adds "Ctrl+Z" under its command. An item without a tab adds nothing, so
      // its command has no keys to find later.
      if (label.Contains("\t")) keysShown.emplace(item->GetId(), label.AfterFirst('\t'));
    }
  };
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) walk(bar->GetMenu(i));

  // True if at least one of the command's items shows the key; for Goto Line either item will do.
  const auto shows = [&](int id, const wxString& key) {
    const auto [first, last] = keysShown.equal_range(id);
    for (auto it = first; it != last; ++it)
      if (it->second == key) return true;
    return false;
  };
  // For these commands only the comparison of the key is left out. The check that a menu item
  // exists comes before the skip and holds for them too.
  const std::set<int> keptAsTheyWere{ID_NEW, ID_OPEN, ID_SAVE, ID_SAVE_AS, ID_EXIT, ID_HELP};
  for (const KeyRow& row : keyTable()) {
    SCOPED_TRACE(row.id);
    EXPECT_NE(bar->FindItem(row.id), nullptr) << "a key's command has no menu item";
    if (keptAsTheyWere.count(row.id)) continue;
    const wxAcceleratorEntry accel(row.flags, row.key, row.id);
    wxString key = accel.ToRawString();
    // The labels write Ctrl+ and Shift+ but Alt-, so only the first two are rewritten: "Shift-F3"
    // becomes "Shift+F3", while "Alt-T" stays as it is.
    key.Replace("Ctrl-", "Ctrl+");
    key.Replace("Shift-", "Shift+");
    EXPECT_TRUE(shows(row.id, key)) << key;
  }
  for (const ToolRow& tool : toolTable()) {
    SCOPED_TRACE(tool.label);
    EXPECT_NE(bar->FindItem(tool.id), nullptr) << "a tool's command has no menu item";
    // The tip must name each key shown by the command's items, in brackets, as "(F5)" for an item
    // showing F5. A tool whose items show no key passes without a look at its tip.
    const auto [first, last] = keysShown.equal_range(tool.id);
    for (auto it = first; it != last; ++it)
      EXPECT_TRUE(wxString::FromUTF8(tool.tip).Contains("(" + it->second + ")")) << tool.tip;
  }
}

// Asks the toolkit what it made of each label, where the menu tests above compare only the text.
// FindItem returns the first match in menu order, so for Goto Line it is the File item with Alt-G
// that is looked at.
TEST_F(CommandsTest, AcceleratorsComeFromTheLabels) {
  const std::pair<int, char> keys[] = {
      {ID_NEW, 'N'},         {ID_OPEN, 'O'},          {ID_SAVE, 'S'},
      {ID_SAVE_AS, 'A'},     {ID_GOTO_LINE, 'G'},     {ID_RUN_STAND_ALONE, 'R'},
      {ID_STOP, 'T'},        {ID_EXIT, 'X'},          {ID_COPY_TO_RIRE, 'C'},
      {ID_DEVICE_INFO, 'I'}, {ID_KEYPAD_STATUS, 'Y'}, {wxID_ABOUT, 'B'}};
  for (const auto& [id, key] : keys) {
    const wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    ASSERT_NE(item, nullptr) << id;
    // GetAccel hands over a new object that the caller must delete, hence the unique_ptr. It is
    // null when the label holds no key.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_TRUE(accel) << id;
    EXPECT_EQ(accel->GetFlags(), wxACCEL_ALT) << id;
    EXPECT_EQ(accel->GetKeyCode(), key) << id;
  }
  // The labels of these three have no tab and key, so no accelerator may come out of them.
  for (const int id : {ID_DELETE_AUTORUN, ID_UPGRADE_FIRMWARE, ID_HELP}) {
    std::unique_ptr<wxAcceleratorEntry> accel(frame->GetMenuBar()->FindItem(id)->GetAccel());
    EXPECT_FALSE(accel) << id;
  }
}

TEST_F(CommandsTest, DeleteAutorunSitsInTheRireSubmenu) {
  wxMenu* owner = nullptr;
  // FindItem searches submenus too and sets owner to the menu that directly holds the item, which
  // tells the RIre submenu from the File menu around it.
  const wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_DELETE_AUTORUN, &owner);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(owner, frame->GetMenuBar()->GetMenu(0)->FindItem(ID_RIRE_MENU)->GetSubMenu());
}

// With no run going, the run controls must leave no request behind in the poller, where a later
// run could find it. The text, the title and the list of questions show that nothing else happened
// either.
TEST_F(CommandsTest, CommandsThatDoNothingWhileIdle) {
  frame->editor()->SetValue("f 1\n");
  for (const int id : {ID_NO_ACTION, ID_RUN_CONTROL4, ID_RUN_CONTROL6, ID_RUN_CONTROL7}) {
    sendCommand(frame, id);
  }
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(frame->generator().poller()->control4Request.load(), 0);
  EXPECT_EQ(frame->generator().poller()->control6Request.load(), 0);
  EXPECT_EQ(frame->generator().poller()->control7Request.load(), 0);
  EXPECT_EQ(frame->editor()->GetValue(), "f 1\n");
  EXPECT_EQ(frame->GetTitle(), "Vorn");
}

TEST_F(CommandsTest, StopEndsARunEvenWithoutAGenerator) {
  // (The run controls' bytes on the wire are tested with the simulated
  // generator, in run_commands_test.)
  frame->generator().poller()->isRunning = 1;
  // Read-only, as during a run, so that the return to editable below shows that the end of the run
  // was dealt with in the window too.
  frame->editor()->SetEditable(false);
  sendCommand(frame, ID_STOP);
  // The run does not end inside sendCommand, so both effects are waited for rather than checked at
  // once.
  EXPECT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }));
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }));
  // The request must be taken back once the run is over, so that it cannot stop the next one.
  EXPECT_EQ(frame->generator().poller()->stopRequest.load(), 0);
  EXPECT_TRUE(prompter.asked.empty());
}

// Alt-T, Stop's key, is also the letter of the "&Tools" menu. Real key presses:
// Alt-T reaches Stop while the editor has the focus, and other keys keep their work.
TEST_F(CommandsTest, AltTStopsBeforeTheToolsMenuTakesIt) {
  int stops = 0;
  frame->Bind(
      wxEVT_MENU,
      [&](wxCommandEvent& event) {
        ++stops;
        // Skip lets the event go on to the window's own Stop handler; this one only counts.
        event.Skip();
      },
      ID_STOP);
  wxUIActionSimulator keys;
  // Without a window manager the keyboard goes to the window under the pointer.
  frame->Raise();
  // 20 pixels in from the corner, so the pointer is well inside the editor.
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(20, 20));
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  // Plain typing comes first, to prove that key presses reach the editor before Alt-T is tried. It
  // also shows that "t" without Alt is still just a letter.
  keys.Text("at");
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "at"; }));

  frame->generator().poller()->isRunning = 1;
  keys.Char('t', wxMOD_ALT);
  // Stop may be seen at two stages: the request is still set, or the poller has already acted on
  // it and the run is over. Waiting for the first alone would depend on timing.
  EXPECT_TRUE(WaitFor([&] {
    return stops == 1 &&
           (frame->generator().poller()->stopRequest.load() == 1 || !frame->generator().runGoing());
  }));
  // Alt-T must not also type its letter.
  EXPECT_EQ(frame->editor()->GetValue(), "at");
  if (stops == 0) keys.Char(WXK_ESCAPE);  // closes the menu that took the key

  // Alt-N still reaches New, which asks about the typed text and, told to
  // discard it, empties the editor.
  prompter.answerMessage(prompts::Answer::Discard);
  keys.Char('n', wxMOD_ALT);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue().empty(); }));
  // Still 1: Alt-N did not set off Stop as well.
  EXPECT_EQ(stops, 1);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectSaveQuestion(prompter.asked[0], "Save the new program?", "New File");
  frame->generator().poller()->isRunning = 0;
}

// With the running flag set by hand, each command must give exactly one box and change nothing.
// The first table shares one text and differs in the title; the second has its own texts under the
// title "Error".
TEST_F(CommandsTest, RefusalsWhileRunning) {
  const std::pair<int, const char*> plain[] = {
      {ID_OPEN, "Open File"},
      {ID_GOTO_LINE, "Goto Line"},
      {ID_UPGRADE_FIRMWARE, "Upgrade firmware"},
      {ID_COPY_TO_AUTORUN, "Copy to AutoRun"},
      {ID_DELETE_AUTORUN, "Auto run off"},
      {ID_PROPERTIES, "Properties"},
      {ID_DEVICE_INFO, "Device Info"},
      {ID_KEYPAD_STATUS, "Key Stats"},
      {ID_GRS_HITS, "GRS Hits"},
  };
  // Texts are compared exactly, so the five spaces at the end of the last one count.
  const std::pair<int, const char*> ownMessage[] = {
      {ID_RUN, "Allready Running, use stop"},
      {ID_RUN_STAND_ALONE, "Allready Running, use stop"},
      {ID_COPY_TO_RIRE, "Allready Running, use stop     "},
  };
  frame->editor()->SetValue("a\nb\n");
  // The caret is put off the start, so that a Goto Line that slipped through would show as a moved
  // caret.
  frame->editor()->SetInsertionPoint(1);
  frame->generator().poller()->isRunning = 1;
  for (const auto& [id, title] : plain) {
    SCOPED_TRACE(title);
    // Emptied before each command, so that the count of 1 below belongs to this command alone.
    prompter.asked.clear();
    sendCommand(frame, id);
    ASSERT_EQ(prompter.asked.size(), 1u) << "id " << id;
    expectMessage(prompter.asked[0], "Not available while running", title,
                  prompts::Icon::Information);
  }
  for (const auto& [id, text] : ownMessage) {
    prompter.asked.clear();
    sendCommand(frame, id);
    ASSERT_EQ(prompter.asked.size(), 1u) << "id " << id;
    expectMessage(prompter.asked[0], text, "Error", prompts::Icon::Information);
  }
  // Preparing the firmware does nothing at all while running.
  prompter.asked.clear();
  sendCommand(frame, ID_PREPARE_FIRMWARE);
  EXPECT_TRUE(prompter.asked.empty());
  // Nothing else happened.
  EXPECT_EQ(frame->editor()->GetValue(), "a\nb\n");
  EXPECT_EQ(frame->editor()->GetInsertionPoint(), 1);
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  EXPECT_EQ(frame->programFile().path(), "");
  // A refused command must not write the settings file either.
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder)));
  EXPECT_TRUE(frame->generator().runGoing());
  frame->generator().poller()->isRunning = 0;
}

// New asks nothing here: text put in with SetValue does not count as typed, unlike in the Alt-T
// test. The two questions counted below therefore belong to Save and About.
TEST_F(CommandsTest, NewSaveAndAboutStillWorkWhileRunning) {
  frame->generator().poller()->isRunning = 1;
  frame->editor()->SetValue("x");
  sendCommand(frame, ID_NEW);
  EXPECT_EQ(frame->editor()->GetValue(), "");
  // New has left the program without a file name, so Save has to ask for one. The cancel is queued
  // beforehand, since the question comes up inside sendCommand.
  prompter.cancelFiles();
  sendCommand(frame, ID_SAVE);
  sendCommand(frame, wxID_ABOUT);
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].kind, Question::Files);
  EXPECT_EQ(prompter.asked[1].title, "About Vorn     ");
  frame->generator().poller()->isRunning = 0;
}

}  // namespace

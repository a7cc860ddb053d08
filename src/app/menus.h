// The menu bar and the tool bar of the main window, built from tables.
#pragma once

#include <vector>

class wxMenuBar;
class wxFrame;

struct MenuRow {
  int id;             // wxID_SEPARATOR for a separator
  const char* label;  // "&" marks the mnemonic, "\t" starts the accelerator
  const char* help;
};

struct MenuTable {
  const char* title;  // title on the menu bar (empty for the submenu)
  std::vector<MenuRow> rows;
};

// "&File", its "RIre" submenu, "&Tools" and "&Help", in this order.
const MenuTable& fileMenuTable();
const MenuTable& rireMenuTable();
const MenuTable& toolsMenuTable();
const MenuTable& helpMenuTable();

struct ToolRow {
  int id;
  const char* label;
  const char* tip;  // tool tip, and the status bar text while the pointer is on it
};
const std::vector<ToolRow>& toolTable();

// Keys of commands that have a tool but no menu item.
struct KeyRow {
  int key;  // a wxKeyCode
  int id;
};
const std::vector<KeyRow>& keyTable();

wxMenuBar* buildMenuBar();
// Creates the text-only tool bar with its tools and attaches it to the frame.
void buildToolBar(wxFrame* frame);
// Binds the keys of keyTable() to their commands in the frame.
void bindKeys(wxFrame* frame);

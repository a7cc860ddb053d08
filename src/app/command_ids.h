// The command identifiers that menus and tools send and the main window's
// event table routes. About uses the toolkit's wxID_ABOUT (5014).
#pragma once

enum CommandId : int {
  ID_EXIT = 1,
  ID_HELP = 2,
  ID_NEW = 3,
  ID_OPEN = 4,
  ID_RUN = 5,
  ID_SAVE = 6,
  ID_SAVE_AS = 7,
  ID_STOP = 8,
  ID_RUN_CONTROL6 = 9,
  ID_RUN_CONTROL7 = 10,
  ID_UPGRADE_FIRMWARE = 11,
  ID_RUN_CONTROL4 = 13,
  ID_PROPERTIES = 14,
  ID_COPY_TO_RIRE = 15,
  ID_COPY_TO_AUTORUN = 16,
  ID_DELETE_AUTORUN = 17,
  ID_RIRE_MENU = 18,
  ID_PREPARE_FIRMWARE = 20,
  ID_DEVICE_INFO = 21,
  ID_KEYPAD_STATUS = 22,
  ID_RUN_STAND_ALONE = 23,
  ID_GOTO_LINE = 25,
  ID_GRS_HITS = 26,
  ID_NO_ACTION = 27,
  ID_SAVE_RUN_LOG = 28,
  // The editor's own commands, reached by keys and the Edit menu (and the
  // "Recent Files" submenu, whose files are the toolkit's wxID_FILE1 to
  // wxID_FILE8).
  ID_RECENT_FILES_MENU = 100,
  ID_FIND = 101,
  ID_FIND_NEXT = 102,
  ID_FIND_PREVIOUS = 103,
  ID_REPLACE = 104,
  ID_UNDO = 105,
  ID_REDO = 106,
  // The Edit menu's clipboard commands, on the text that has the focus (the
  // program, or a field of the find bar), and Help > Keyboard shortcuts.
  ID_CUT = 107,
  ID_COPY = 108,
  ID_PASTE = 109,
  ID_SELECT_ALL = 110,
  ID_KEYBOARD_SHORTCUTS = 111,
};

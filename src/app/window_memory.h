// The main window's memory of its place, size, maximised state, divider and
// page in front: read from the settings file at start, applied to the window,
// and written back at close for what changed. The divider keeps the editor's
// share of the height as the window grows or shrinks, and a share the user
// drags it to.
#pragma once

#include <wx/string.h>

#include "app/window_geometry.h"

class wxFrame;
class wxSplitterWindow;
class wxNotebook;
class wxSizeEvent;
class wxSplitterEvent;
class Settings;

class WindowMemory {
 public:
  // firstStart: the place, size and page of a first start.
  WindowMemory(wxFrame* frame, wxSplitterWindow* splitter, wxNotebook* notebook,
               const WindowState& firstStart);

  void read(Settings& settings);
  // Gives the window its place, size and maximised state (before it is shown),
  // the divider its share and the notebook its page.
  void apply();
  // The window as it is now (its place and size when not maximised).
  WindowState current() const;
  // Writes the keys that changed since start to the settings file of appDir.
  void save(const wxString& appDir);

  // The editor's share of the divided height, in thousandths.
  int dividerShare() const { return share; }

 private:
  // Under a window manager: gives the window its place again once it is on
  // the screen.
  void keepPlaceWhenMapped();
  void onFrameGeometry();
  void onSplitterSize(wxSizeEvent& event);
  void onSashMoved(wxSplitterEvent& event);
  int sashFor(int height) const;
  int shareOf(int sash, int height) const;

  wxFrame* frame;
  wxSplitterWindow* splitter;
  wxNotebook* notebook;
  WindowState firstStart;
  SavedWindow saved;
  WindowState placed;
  // The window's place and size when last neither maximised nor minimised.
  int normalX = 0, normalY = 0, normalWidth = 0, normalHeight = 0;
  int share = 500;
  // The sash position this object set last (a move to any other is the user's).
  int sashSet = -1;
};

// The main window's remembered geometry, through the toolkit.
#include "app/window_memory.h"

#include <wx/display.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/splitter.h>

#include <climits>
#include <cmath>

#include "app/settings.h"

namespace {

// Below this height the panes are only being laid out: no share is taken from it.
constexpr int MIN_DIVIDED_HEIGHT = 100;

}  // namespace

WindowMemory::WindowMemory(wxFrame* frameWindow, wxSplitterWindow* splitterWindow,
                           wxNotebook* notebookWindow, const WindowState& first)
    : frame(frameWindow),
      splitter(splitterWindow),
      notebook(notebookWindow),
      firstStart(first),
      placed(first),
      share(first.divider) {
  frame->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    onFrameGeometry();
    event.Skip();
  });
  frame->Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    onFrameGeometry();
    event.Skip();
  });
  splitter->Bind(wxEVT_SIZE, &WindowMemory::onSplitterSize, this);
  splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, &WindowMemory::onSashMoved, this);
}

void WindowMemory::read(Settings& settings) {
  for (const std::string& key : windowKeys()) {
    wxString text;
    settings.read(wxString(key), text);
    long value = 0;
    if (text.ToLong(&value, 10) && value >= INT_MIN && value <= INT_MAX)
      takeWindowKey(saved, key, static_cast<int>(value));
  }
}

void WindowMemory::apply() {
  std::vector<ScreenBox> screens;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect r = wxDisplay(i).GetGeometry();
    screens.push_back({r.x, r.y, r.width, r.height});
  }
  placed = placeWindow(saved, firstStart, screens);
  frame->SetSize(placed.x, placed.y, placed.width, placed.height);
  normalX = placed.x, normalY = placed.y, normalWidth = placed.width, normalHeight = placed.height;
  if (placed.maximized) frame->Maximize(true);
  keepPlaceWhenMapped();
  share = placed.divider;
  const int height = splitter->GetClientSize().y;
  if (height >= MIN_DIVIDED_HEIGHT) {
    sashSet = sashFor(height);
    splitter->SetSashPosition(sashSet, true);
  }
  if (placed.page >= 0 && static_cast<size_t>(placed.page) < notebook->GetPageCount())
    notebook->SetSelection(static_cast<size_t>(placed.page));
}

void WindowMemory::keepPlaceWhenMapped() {
#ifdef __WXGTK__
  // A window manager places a new window by its own rule: the place given
  // before the window is shown does not reach it (the toolkit shows the
  // window only once the manager told the size of its frame). Once mapped,
  // the window is moved to its place, as a user would move it.
  GtkWidget* window = frame->GetHandle();
  if (!window || gtk_widget_get_realized(window)) return;
  // Under a manager the toolkit also lays the window out at a width of 2
  // pixels before it shows it, which makes GTK warn about the menu bar on
  // every start; laid out at its own size first, it is not.
  GtkAllocation size{0, 0, placed.width, placed.height};
  gtk_widget_size_allocate(window, &size);
  if (placed.maximized) return;
  struct Mapped {
    static gboolean onMap(GtkWidget* widget, GdkEvent*, gpointer data) {
      auto* self = static_cast<WindowMemory*>(data);
      g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&Mapped::onMap),
                                           data);
      self->frame->CallAfter([self] {
        if (self->frame->IsMaximized() || self->frame->IsIconized()) return;
        if (self->frame->GetPosition() != wxPoint(self->placed.x, self->placed.y))
          self->frame->Move(self->placed.x, self->placed.y);
      });
      return FALSE;
    }
  };
  g_signal_connect_after(window, "map-event", G_CALLBACK(&Mapped::onMap), this);
#endif
}

WindowState WindowMemory::current() const {
  WindowState now;
  now.maximized = frame->IsMaximized();
  if (!now.maximized && !frame->IsIconized()) {
    const wxRect r = frame->GetRect();
    now.x = r.x, now.y = r.y, now.width = r.width, now.height = r.height;
  } else {
    now.x = normalX, now.y = normalY, now.width = normalWidth, now.height = normalHeight;
  }
  now.divider = share;
  const int page = notebook->GetSelection();
  now.page = page == wxNOT_FOUND ? placed.page : page;
  return now;
}

void WindowMemory::save(const wxString& appDir) {
  const auto changed = changedWindowKeys(saved, firstStart, current());
  if (changed.empty()) return;
  Settings settings(appDir, true);
  for (const auto& [key, value] : changed)
    settings.write(wxString(key), wxString::Format("%d", value));
}

void WindowMemory::onFrameGeometry() {
  if (frame->IsMaximized() || frame->IsIconized() || frame->IsFullScreen()) return;
  const wxRect r = frame->GetRect();
  normalX = r.x, normalY = r.y, normalWidth = r.width, normalHeight = r.height;
}

int WindowMemory::sashFor(int height) const {
  const int border = splitter->GetBorderSize();
  const int divided = height - 2 * border - splitter->GetSashSize();
  return border + static_cast<int>(std::lround(divided * (share / 1000.0)));
}

int WindowMemory::shareOf(int sash, int height) const {
  const int border = splitter->GetBorderSize();
  const int divided = height - 2 * border - splitter->GetSashSize();
  if (divided <= 0) return share;
  return static_cast<int>(std::lround(1000.0 * (sash - border) / divided));
}

void WindowMemory::onSplitterSize(wxSizeEvent& event) {
  // Before the splitter's own handler, which then lays the panes out at this
  // position instead of moving the sash by half the change.
  const int height = event.GetSize().y;
  if (height >= MIN_DIVIDED_HEIGHT && splitter->IsSplit()) {
    sashSet = sashFor(height);
    splitter->SetSashPosition(sashSet, false);
  }
  event.Skip();
}

void WindowMemory::onSashMoved(wxSplitterEvent& event) {
  const int height = splitter->GetClientSize().y;
  if (event.GetSashPosition() != sashSet && height >= MIN_DIVIDED_HEIGHT)
    share = shareOf(event.GetSashPosition(), height);
  event.Skip();
}

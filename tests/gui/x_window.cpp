// Top-level windows, close requests and key presses through the X server.
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <thread>
#include <vector>

namespace xwindow {
namespace {

// Finds windows of other processes and drives them as a user would, through the X server. Each
// call of the public functions opens a connection of its own, closed when its DisplayPtr goes out
// of scope, so only window ids pass from one call to the next. Lookups walk the window tree and
// give the first match, or 0; keys go through XTest after the window took the focus; moves and
// closes are client messages. A true result from these says that the request was sent, not that
// the program acted on it, so callers poll for the effect.
struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// An empty name becomes a null pointer, for which Xlib takes the display from DISPLAY. The result
// is null when no connection can be made, so test it before use.
DisplayPtr open(const std::string& name) {
  return DisplayPtr(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

std::string titleOf(Display* d, Window w) {
  XTextProperty property{};
  std::string title;
  if (XGetWMName(d, w, &property) && property.value) {
    title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
  }
  return title;
}

long pidOf(Display* d, Window w) {
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    // Xlib hands out format 32 items as an array of long, even where a long has 64 bits; reading
    // them as 32-bit integers would be wrong there. A property of another type gives a count of 0
    // and leaves -1.
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// A viewable window under parent that matches, looking depth levels down (a
// window manager puts each top-level window into a frame of its own).
template <typename Match>
unsigned long findUnder(Display* d, Window parentWindow, int depth, Match& match) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, parentWindow, &root, &parent, &children, &count)) return 0;
  // All children are tested before any is descended into, so a match at this level wins over one
  // nested deeper.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        match(d, children[i]))
      found = children[i];
  }
  for (unsigned int i = 0; i < count && !found && depth > 0; ++i)
    found = findUnder(d, children[i], depth - 1, match);
  if (children) XFree(children);
  return found;
}

template <typename Match>
unsigned long find(const std::string& display, Match match) {
  const DisplayPtr d = open(display);
  if (!d) return 0;
  // Depth 2 reaches three levels: the root's children, their children and the children of those.
  return findUnder(d.get(), DefaultRootWindow(d.get()), 2, match);
}

// The 32-bit values of a window's property, empty when it has none.
std::vector<long> cardinals(Display* d, Window w, const char* name, Atom kind) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  // The length counts 32-bit units, so at most 16 values are read. A property whose type is not
  // kind yields no items and thus an empty result.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 16, False, kind, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return values;
}

// Modifiers go down before the key and come up after it in reverse order, so that none stays held
// for the next key. The events name no window: the server delivers them by the current focus,
// hence focus() first.
void sendKey(Display* d, KeySym sym, bool alt, bool control, bool shift) {
  const auto key = [d](KeySym s, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, s), down ? True : False, CurrentTime);
  };
  if (control) key(XK_Control_L, true);
  if (alt) key(XK_Alt_L, true);
  if (shift) key(XK_Shift_L, true);
  key(sym, true);
  key(sym, false);
  if (shift) key(XK_Shift_L, false);
  if (alt) key(XK_Alt_L, false);
  if (control) key(XK_Control_L, false);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

bool focus(Display* d, Window w) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, w, &attributes)) return false;
  // Without a window manager the pointer's window gets the keys that the
  // focus does not take: both point at the window.
  XWarpPointer(d, None, w, 0, 0, 0, 0, attributes.width / 2, attributes.height / 4);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  // XSync only shows that the server handled the focus change; the program still has to take in
  // its focus event before keys arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}

}  // namespace

unsigned long byTitle(const std::string& title, const std::string& display) {
  return find(display, [&](Display* d, Window w) { return titleOf(d, w) == title; });
}

// An empty part matches any title, so it finds the first viewable window of the process.
unsigned long byProcess(int pid, const std::string& part, const std::string& display) {
  return find(display, [&](Display* d, Window w) {
    return pidOf(d, w) == pid && titleOf(d, w).find(part) != std::string::npos;
  });
}

bool managerRuns(const std::string& display) {
  const DisplayPtr d = open(display);
  return d && !cardinals(d.get(), DefaultRootWindow(d.get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                   .empty();
}

bool outerBox(unsigned long window, Box& box, const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d) return false;
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0, y = 0;
  // The attributes' own x and y are relative to the parent, which may be the manager's frame, so
  // the corner is translated to the root.
  if (!XGetWindowAttributes(d.get(), window, &attributes) ||
      !XTranslateCoordinates(d.get(), window, DefaultRootWindow(d.get()), 0, 0, &x, &y, &child))
    return false;
  // Left, right, top, bottom.
  const std::vector<long> extents = cardinals(d.get(), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // With a client corner at 125,95 and extents 5, 5, 25, 5 the box starts at 120,70. Only the
  // place counts the frame: width and height stay those of the client window.
  if (extents.size() == 4) x -= static_cast<int>(extents[0]), y -= static_cast<int>(extents[2]);
  box = {x, y, attributes.width, attributes.height};
  return true;
}

bool moveTo(unsigned long window, int x, int y, const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d) return false;
  // The manager's own request for a move (source 2: a pager or tool acting
  // for the user), with the window's north-west corner as its reference.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d.get(), "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  // Bits 8 and 9 say that x and y are given; bits 10 and 11 stay clear, so the size is left alone.
  event.xclient.data.l[0] = NorthWestGravity | (1 << 8) | (1 << 9) | (2 << 12);
  event.xclient.data.l[1] = x;
  event.xclient.data.l[2] = y;
  // Sent to the root with the masks a window manager listens on; without a manager nothing moves,
  // though the result is still true.
  XSendEvent(d.get(), DefaultRootWindow(d.get()), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(d.get(), False);
  return true;
}

std::string selectionText(const std::string& selection, const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d) return {};
  Display* x = d.get();
  // A window of our own to receive the text on.
  const Window own = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  const Atom which = XInternAtom(x, selection.c_str(), False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  const Atom into = XInternAtom(x, "VORN_TEST_SELECTION", False);
  // The selection's owner writes the text into this property on our window, then a SelectionNotify
  // tells us so.
  XConvertSelection(x, which, utf8, into, own, CurrentTime);
  XFlush(x);
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    XEvent event{};
    // The check does not block, so an owner that never answers costs one second and gives an empty
    // text.
    if (!XCheckTypedWindowEvent(x, own, SelectionNotify, &event)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (event.xselection.property == None) break;  // nothing offered
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, own, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      // Text comes as format 8; other data, such as the start of an incremental transfer, leaves
      // the result empty.
      if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    break;
  }
  XDestroyWindow(x, own);
  return text;
}

bool requestClose(unsigned long window, const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // This asks the program to close itself, so its own close handling runs, where killing the
  // client would skip it.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d.get(), window, False, NoEventMask, &event);
  XSync(d.get(), False);
  return true;
}

bool typeInto(unsigned long window, const std::string& text, const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d || !focus(d.get(), window)) return false;
  for (const char c : text) {
    KeySym sym = 0;
    if (c == '\n') {
      sym = XK_Return;
    } else if (c == ' ') {
      sym = XK_space;
    } else {
      // Letters and digits are their own keysym names, but punctuation is not ("-" is "minus"):
      // such a character ends the typing with false, after the ones before it were sent.
      sym = XStringToKeysym(std::string(1, c).c_str());
    }
    const bool upper = c >= 'A' && c <= 'Z';
    // A keycode carries no case: "A" is sent as the key of "a" with Shift held.
    if (upper) sym = XStringToKeysym(std::string(1, static_cast<char>(c - 'A' + 'a')).c_str());
    if (sym == NoSymbol) return false;
    sendKey(d.get(), sym, false, false, upper);
  }
  return true;
}

bool pressKey(unsigned long window, const std::string& keysym, bool alt, bool control,
              const std::string& display) {
  const DisplayPtr d = open(display);
  if (!d || !focus(d.get(), window)) return false;
  // Takes a keysym name such as "F5" or "s"; an unknown name sends nothing, though the focus has
  // already moved.
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) return false;
  sendKey(d.get(), sym, alt, control, false);
  return true;
}

}  // namespace xwindow

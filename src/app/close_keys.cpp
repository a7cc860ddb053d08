// Ctrl+Q while a command runs, through GTK.
#include "app/close_keys.h"

#include <gtk/gtk.h>

#include <utility>
#include <vector>

namespace {

bool isCloseKey(const GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS) return false;
  const GdkEventKey& key = event->key;
  // Other state bits, such as Caps Lock and Num Lock, are masked out so they cannot hide the key;
  // Shift or Alt held as well makes it a different key.
  const guint modifiers = key.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
  return modifiers == GDK_CONTROL_MASK && gdk_keyval_to_lower(key.keyval) == GDK_KEY_q;
}

gboolean onKeyPress(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  // For this signal, values[0] is the widget and values[1] the event.
  if (count >= 2 && G_VALUE_HOLDS(&values[1], GDK_TYPE_EVENT)) {
    const auto* event = static_cast<const GdkEvent*>(g_value_get_boxed(&values[1]));
    if (event && isCloseKey(event)) static_cast<CloseKeyWatch*>(data)->notePress(event->key.time);
  }
  return TRUE;  // stays installed
}

}  // namespace

bool takeHeldCloseKeys() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  bool found = false;
  // Other events wait here until the queue is empty; put back inside the loop, they would be
  // fetched again without end.
  std::vector<GdkEvent*> kept;
  while (GdkEvent* event = gdk_display_get_event(display)) {
    if (isCloseKey(event)) {
      found = true;
      gdk_event_free(event);
    } else {
      kept.push_back(event);
    }
  }
  for (GdkEvent* event : kept) {
    // The queue takes a copy, so the event fetched above is still freed here.
    gdk_display_put_event(display, event);
    gdk_event_free(event);
  }
  return found;
}

CloseKeyWatch::CloseKeyWatch(std::function<void()> pressed) : pressed_(std::move(pressed)) {
  signal_ = g_signal_lookup("key-press-event", GTK_TYPE_WIDGET);
  // The hook holds a bare pointer to this object, so the destructor must remove it.
  if (signal_ != 0) hook_ = g_signal_add_emission_hook(signal_, 0, onKeyPress, this, nullptr);
}

CloseKeyWatch::~CloseKeyWatch() {
  if (hook_ != 0) g_signal_remove_emission_hook(signal_, hook_);
}

void CloseKeyWatch::notePress(unsigned time) {
  // seenOne_ lets a first press through even if its time is 0, the initial lastTime_. Both are set
  // before the callback, so a repeat arriving while it runs is dropped.
  if (seenOne_ && time == lastTime_) return;
  seenOne_ = true;
  lastTime_ = time;
  if (pressed_) pressed_();
}

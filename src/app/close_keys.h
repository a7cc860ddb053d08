// The key that closes the window (Ctrl+Q) while a command runs, caught where
// the window's own key handling never sees it: held back by a yield that
// keeps the window painted (such a yield lets paint events through, not
// keys), or pressed in a modal box of the command. Through GTK: the toolkit
// offers neither.
#pragma once

#include <functional>

// Takes every Ctrl+Q press out of the input the toolkit holds back; true
// when there was one. The rest of that input stays queued, in its order.
bool takeHeldCloseKeys();

// While it lives, calls pressed for each Ctrl+Q press that reaches any
// window of the process, a modal box included (the box gets it too).
class CloseKeyWatch {
 public:
  explicit CloseKeyWatch(std::function<void()> pressed);
  ~CloseKeyWatch();
  CloseKeyWatch(const CloseKeyWatch&) = delete;
  CloseKeyWatch& operator=(const CloseKeyWatch&) = delete;

  void notePress(unsigned time);

 private:
  std::function<void()> pressed_;
  unsigned signal_ = 0;
  unsigned long hook_ = 0;
  // A press is seen once by each window it passes through; told once.
  bool seenOne_ = false;
  unsigned lastTime_ = 0;
};

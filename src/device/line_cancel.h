// The cancel of every wait on the generator's line: once requested, a read,
// a write, a connection being made or a name being looked up ends at once
// as a failure (the application is closing, the user stopped vornctl).
// Requested from any thread; a wait notices it without polling for it.
// What it is made of belongs to the platform's back end. No toolkit code.
#pragma once

#include <memory>
#include <vector>

class LineCancel {
 public:
  // A cancel of its own: requested by request() until clear().
  LineCancel();
  // A cancel that is requested while one of these signals is pending (the
  // caller keeps them blocked, and takes them when it deals with them):
  // a stop signal ends a wait on the line without a handler of its own.
  static LineCancel whileSignalPending(const std::vector<int>& signals);

  ~LineCancel();
  LineCancel(LineCancel&& other) noexcept;
  LineCancel& operator=(LineCancel&& other) noexcept;
  LineCancel(const LineCancel&) = delete;
  LineCancel& operator=(const LineCancel&) = delete;

  // Whether the system gave what it needs: one that could not be made is
  // never requested, and the waits then end only at their bounds.
  bool usable() const;
  // Ends every wait that watches this cancel, now and until clear(). Asking
  // again while it is requested changes nothing.
  void request();
  bool requested() const;
  // Makes the waits wait again (a signal watch: takes the pending signals).
  void clear();

  // The back end's own: what a wait watches.
  struct Native;
  const Native* native() const { return native_.get(); }

 private:
  explicit LineCancel(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

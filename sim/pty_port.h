// The simulated generator's end of the line: a pseudo-terminal pair set raw,
// with the slave linked under the adapter's node name in a folder.
#pragma once

#include <string>

namespace vornsim {

class PtyPort {
 public:
  PtyPort() = default;
  ~PtyPort() { close(); }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Opens a new pair and links linkPath to its slave. False with error() set.
  bool open(const std::string& linkPath);
  // Closes both ends and removes the link: the other side sees a hang-up.
  void close();
  bool isOpen() const { return master_ >= 0; }
  int master() const { return master_; }
  // Bytes written to the line that the other side has not read yet.
  int unreadByPeer() const;
  // Stops (or lets go again) what the other side writes: while stopped, its
  // writes take no byte, as behind an adapter whose line does not move.
  void holdPeerWrites(bool hold);
  const std::string& error() const { return error_; }

 private:
  int master_ = -1;
  // Held open so that the master does not report a hang-up while no client
  // has the node open between two exchanges.
  int slave_ = -1;
  std::string link_;
  std::string error_;
};

}  // namespace vornsim

// The simulated generator's end of a network line: a listening socket on
// the loopback interface and the one client it serves at a time. A client
// that comes while another is served is told "Port already in use", as a
// serial port server tells it, and its connection is closed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vornsim {

class NetPort {
 public:
  NetPort() = default;
  ~NetPort() { close(); }
  NetPort(const NetPort&) = delete;
  NetPort& operator=(const NetPort&) = delete;

  // Listens on 127.0.0.1:port; port 0 lets the system pick a free one, and
  // port() then names it (an open after close() listens on it again).
  // False with error() set.
  bool open(int port);
  // Ends the client's connection and stops listening: the client sees the
  // end, and a new one is refused until the next open().
  void close();
  bool isOpen() const { return listener_ >= 0; }
  int port() const { return port_; }
  int listener() const { return listener_; }
  // The served client's connection, or -1 when none is.
  int connection() const { return connection_; }

  // Takes the clients that wait on the listener: true when one of them is
  // now the client served. Each one that comes while a client is served is
  // refused.
  bool accept();
  // Ends the served client's connection: what it sent and this side did not
  // read is dropped first, so that the end is an orderly one and the client
  // reads what was written to it before.
  void dropConnection();
  // Finishes off refused clients: their bytes are read and dropped until
  // they close (or a second has passed), then the descriptor is closed.
  void tendRefused();

  // Bytes written to the client that it has not acknowledged yet.
  int unreadByPeer() const;
  // While held, what the client writes is not read (it waits in the
  // connection, as bytes behind a line that does not move).
  void holdPeerWrites(bool hold) { held_ = hold; }
  bool peerWritesHeld() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  struct Refused {
    int fd;
    std::chrono::steady_clock::time_point until;
  };
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  bool held_ = false;
  std::vector<Refused> refused_;
  std::string error_;
};

}  // namespace vornsim

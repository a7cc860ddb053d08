// What the status bar says about the generator: found or not, ready, running
// (with the line the generator reports) or paused, held, in a programmed
// pause as the status line says, running on its own, stopped, not giving a
// valid answer, and whether it came back after an outage. Kept
// current from what the commands and the poll cycle already learn; it never
// costs an exchange of its own. No toolkit code here.
#pragma once

#include <string>

#include "device/ser_device.h"

struct GeneratorState {
  enum class Kind {
    Unknown,
    NotFound,
    InUse,
    Denied,  // the node is there, but this user may not open it
    Ready,
    Running,
    StandAlone,
    Stopped,
    Paused,
    Hold,
    ProgPause,
    NoAnswer,
  };
  Kind kind = Kind::Unknown;
  std::string serial;  // Ready: the USB serial number of its adapter
  long line = 0;       // Running: the line the generator reports
  // The monitored run lost the generator and it answered again: what it ran
  // meanwhile is not known.
  bool afterOutage = false;
  // NotFound, InUse: why a generator on the network was not reached, with
  // its address (shown on the "Error messages" page); empty otherwise.
  std::string reason;

  bool operator==(const GeneratorState& other) const {
    return kind == other.kind && serial == other.serial && line == other.line &&
           afterOutage == other.afterOutage && reason == other.reason;
  }
};

// What an openPort that left the record closed says about the generator: not
// found (or not to be opened), held by another program, or not open to this
// user.
GeneratorState::Kind unopenedKind(const serDevice& device);
// The same with the reason of a generator on the network.
GeneratorState unopenedState(const serDevice& device);

// The status bar's text of a state; empty while nothing is known.
std::string generatorStateText(const GeneratorState& state);

// The serial number in a generator node's name ("tty.usbserial-QZ1234"
// gives "QZ1234", and a serial/by-id link the serial number it names); the
// name itself when it has no such form.
std::string serialOfNodeName(const std::string& name);

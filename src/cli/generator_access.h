// Which generator a command talks to: the one --serial names (it must be
// attached), else the one the settings choose (as the window does at
// start-up), else the first found; and the simulated generator of --simulate,
// started in a folder of its own for the length of the command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/ser_device.h"

class StopSignalAction;

namespace vornsim {
class Generator;
}

namespace cli {

// The serial number the settings files beside appDir (or the per-user ones)
// choose; empty when none, or when it is too short to count (2 characters or
// fewer, as at the window's start-up).
std::string settingsSerial(const std::string& appDir);

// The network address (or device path) the settings choose ("address"), in
// place of a USB serial number; empty when none.
std::string settingsAddress(const std::string& appDir);

// A simulated generator linked as <folder>/tty.usbserial-<serial> in a new
// folder that VORN_DEVICE_DIR names while the object lives.
class SimulatedGenerator {
 public:
  SimulatedGenerator();
  ~SimulatedGenerator();
  SimulatedGenerator(const SimulatedGenerator&) = delete;
  SimulatedGenerator& operator=(const SimulatedGenerator&) = delete;

  // false with a reason in error when it could not be started.
  bool start(const std::string& serial, std::string& error);

 private:
  std::string folder_;
  std::unique_ptr<vornsim::Generator> generator_;
  std::unique_ptr<StopSignalAction> stopAction_;
};

struct GeneratorChoice {
  std::vector<std::string> attached;  // serial numbers, in scan order
  std::string chosen;                 // --serial, else the settings' choice; may be empty
  bool chosenByOption = false;
  // The serial number the next opening takes: the chosen one when attached,
  // else the first attached (empty when none is).
  std::string opened() const;
};

GeneratorChoice chooseGenerator(const std::string& serialOption, const std::string& appDir);

}  // namespace cli

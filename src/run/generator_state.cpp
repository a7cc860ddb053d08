// Status bar texts of the generator's state.
#include "run/generator_state.h"

#include "device/port_scan.h"

namespace {

// Unknown leaves the switch and gives an empty string, which generatorStateText takes as the sign
// that there is nothing to add to.
std::string kindText(const GeneratorState& state) {
  switch (state.kind) {
    case GeneratorState::Kind::NotFound:
      // Only whether a reason exists matters here; its words never reach the status bar text.
      return state.reason.empty() ? "No generator found" : "No connection";
    case GeneratorState::Kind::InUse:
      return "Generator in use";
    case GeneratorState::Kind::Denied:
      return PERMISSION_DENIED_TEXT;
    case GeneratorState::Kind::Ready:
      return state.serial.empty() ? "Generator ready" : "Generator " + state.serial + " ready";
    case GeneratorState::Kind::Running:
      return state.line > 0 ? "Running line " + std::to_string(state.line) : "Running";
    case GeneratorState::Kind::StandAlone:
      return "Stand-alone run";
    case GeneratorState::Kind::Stopped:
      return "Stopped";
    case GeneratorState::Kind::Paused:
      return "Paused";
    case GeneratorState::Kind::Hold:
      return "Hold";
    case GeneratorState::Kind::ProgPause:
      return "Prog Pause";
    case GeneratorState::Kind::NoAnswer:
      return "No valid answer";
    case GeneratorState::Kind::Unknown:
      break;
  }
  return std::string();
}

}  // namespace

GeneratorState::Kind unopenedKind(const serDevice& device) {
  // Tested first, so a device with both flags set reads as in use, not as denied. Whether the
  // device is open is not looked at: call this only after an open that failed.
  if (device.inUse != 0) return GeneratorState::Kind::InUse;
  return device.accessDenied != 0 ? GeneratorState::Kind::Denied : GeneratorState::Kind::NotFound;
}

GeneratorState unopenedState(const serDevice& device) {
  GeneratorState state;
  state.kind = unopenedKind(device);
  state.reason = device.linkReason;
  return state;
}

std::string generatorStateText(const GeneratorState& state) {
  std::string text = kindText(state);
  if (state.afterOutage && !text.empty()) text += " after an outage";
  return text;
}

std::string serialOfNodeName(const std::string& name) {
  const std::string prefix = "tty.usbserial-";
  // compare stops at the end of a shorter name, which then simply doesn't match, so substr never
  // starts past the end.
  if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
  const std::string byId = "serial/by-id/";
  if (name.compare(0, byId.size(), byId) == 0) {
    const std::string serial = serialFromByIdName(name.substr(byId.size()));
    // A by-id link without a recognizable serial number falls through and comes back whole, prefix
    // included.
    if (!serial.empty()) return serial;
  }
  return name;
}

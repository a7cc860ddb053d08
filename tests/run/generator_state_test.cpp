// The status bar's texts of the generator's state, and the serial number in a
// generator node's name.
#include "run/generator_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

GeneratorState stateOf(GeneratorState::Kind kind, std::string serial = "", long line = 0,
                       bool afterOutage = false, std::string reason = "") {
  GeneratorState s;
  s.kind = kind;
  s.serial = std::move(serial);
  s.line = line;
  s.afterOutage = afterOutage;
  s.reason = std::move(reason);
  return s;
}

TEST(GeneratorState, Texts) {
  using Kind = GeneratorState::Kind;
  const struct {
    GeneratorState state;
    const char* text;
  } cases[] = {
      {stateOf(Kind::Unknown, "", 0), ""},
      {stateOf(Kind::NotFound, "", 0), "No generator found"},
      {stateOf(Kind::InUse, "", 0), "Generator in use"},
      {stateOf(Kind::Denied, "", 0),
       "permission denied: install the udev rule or join the group that owns it"},
      {stateOf(Kind::Ready, "QZ1234", 0), "Generator QZ1234 ready"},
      {stateOf(Kind::Ready, "", 0), "Generator ready"},
      {stateOf(Kind::Running, "", 12), "Running line 12"},
      {stateOf(Kind::Running, "", 0), "Running"},  // sent, no reply read yet
      {stateOf(Kind::StandAlone, "", 0), "Stand-alone run"},
      {stateOf(Kind::Stopped, "", 0), "Stopped"},
      // As the status line says.
      {stateOf(Kind::Paused, "", 0), "Paused"},
      {stateOf(Kind::Hold, "", 0), "Hold"},
      {stateOf(Kind::ProgPause, "", 0), "Prog Pause"},
      {stateOf(Kind::NoAnswer, "", 0), "No valid answer"},
      // The generator answered again after an outage during the run.
      {stateOf(Kind::Running, "", 7, true), "Running line 7 after an outage"},
      {stateOf(Kind::Stopped, "", 0, true), "Stopped after an outage"},
      {stateOf(Kind::Unknown, "", 0, true), ""},
      {stateOf(Kind::NotFound, "", 0, false, "tcp://lab-pc:2000: no answer within 3 s"),
       "No connection"},
  };
  for (const auto& c : cases) EXPECT_EQ(generatorStateText(c.state), c.text);
}

// A node that did not open: held by another program, not for this user
// (the status bar says so rather than "No generator found"), or not found.
TEST(GeneratorState, UnopenedKind) {
  using Kind = GeneratorState::Kind;
  serDevice device;
  initDevice(device);
  EXPECT_EQ(unopenedKind(device), Kind::NotFound);
  device.accessDenied = 1;
  EXPECT_EQ(unopenedKind(device), Kind::Denied);
  device.inUse = 1;
  EXPECT_EQ(unopenedKind(device), Kind::InUse);
}

TEST(GeneratorState, SerialOfNodeName) {
  EXPECT_EQ(serialOfNodeName("tty.usbserial-QZ0001"), "QZ0001");
  EXPECT_EQ(serialOfNodeName("ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(serialOfNodeName("tty.usbserial-"), "");
  EXPECT_EQ(serialOfNodeName("serial/by-id/usb-FTDI_FT232R_USB_UART_QZ12AB-if00-port0"), "QZ12AB");
}

}  // namespace

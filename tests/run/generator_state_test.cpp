// The status bar's texts of the generator's state, and the serial number in a
// generator node's name.
#include "run/generator_state.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneratorState, Texts) {
  using Kind = GeneratorState::Kind;
  const struct {
    GeneratorState state;
    const char* text;
  } cases[] = {
      {{Kind::Unknown, "", 0, ""}, ""},
      {{Kind::NotFound, "", 0, ""}, "No generator found"},
      {{Kind::NotFound, "", 0, "tcp://lab-pc:2000: no answer within 3 s"}, "No connection"},
      {{Kind::InUse, "", 0, ""}, "Generator in use"},
      {{Kind::Ready, "QZ1234", 0, ""}, "Generator QZ1234 ready"},
      {{Kind::Ready, "", 0, ""}, "Generator ready"},
      {{Kind::Running, "", 12, ""}, "Running line 12"},
      {{Kind::Running, "", 0, ""}, "Running"},  // sent, no reply read yet
      {{Kind::StandAlone, "", 0, ""}, "Stand-alone run"},
      {{Kind::Stopped, "", 0, ""}, "Stopped"},
  };
  for (const auto& c : cases) EXPECT_EQ(generatorStateText(c.state), c.text);
}

TEST(GeneratorState, SerialOfNodeName) {
  EXPECT_EQ(serialOfNodeName("tty.usbserial-QZ0001"), "QZ0001");
  EXPECT_EQ(serialOfNodeName("ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(serialOfNodeName("tty.usbserial-"), "");
  EXPECT_EQ(serialOfNodeName("serial/by-id/usb-FTDI_FT232R_USB_UART_QZ12AB-if00-port0"), "QZ12AB");
}

}  // namespace

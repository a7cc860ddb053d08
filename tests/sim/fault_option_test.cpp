// The text form of a fault on vorn-sim's command line.
#include "sim/fault_option.h"

#include <gtest/gtest.h>

namespace {

using vornsim::Fault;
using vornsim::FaultKind;

// Parses a fault written as a kind followed by comma-separated settings, and checks either the
// resulting fields or the refusal. Each accepted row states the whole fault, so settings left out
// are checked too: "slow,delay=300,times=3" must still give command -1, keep 0 and byte 0. Numbers
// may be decimal or hexadecimal.
TEST(FaultOption, EveryKindAndSetting) {
  struct Case {
    const char* text;
    FaultKind kind;
    int command, times;
    size_t keep;
    int delay;
    int byte;
  } cases[] = {
      {"silence", FaultKind::Silence, -1, 1, 0, 0, 0},
      {"wrong-attention,byte=0x6b", FaultKind::WrongAttention, -1, 1, 0, 0, 0x6B},
      {"refuse,command=0x0D,times=-1", FaultKind::Refuse, 0x0D, -1, 0, 0, 0},
      {"short,command=5,keep=10", FaultKind::ShortReply, 5, 1, 10, 0, 0},
      {"garbled,command=0x0c,byte=77", FaultKind::GarbledReply, 0x0C, 1, 0, 0, 77},
      {"slow,delay=300,times=3", FaultKind::SlowReply, -1, 3, 0, 300, 0},
      {"unplug,command=0x01,keep=20", FaultKind::Unplug, 1, 1, 20, 0, 0},
      {"write-fail,command=0x01,delay=3000", FaultKind::WriteFailure, 1, 1, 0, 3000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fault fault{};
    std::string error;
    // Stops at the first refused row, because the fields of a failed parse would say nothing.
    ASSERT_TRUE(vornsim::parseFaultOption(c.text, fault, error)) << error;
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.command, c.command);
    EXPECT_EQ(fault.times, c.times);
    EXPECT_EQ(fault.keepBytes, c.keep);
    EXPECT_EQ(fault.delayMs, c.delay);
    EXPECT_EQ(fault.byte, c.byte);
  }
}

TEST(FaultOption, Refusals) {
  // Several texts sit just outside a limit: 256 and 0x100 are one above a byte, and times takes -1
  // but neither 0 nor -2. "Silence" shows that case matters.
  for (const char* text : {"", "quiet", "silence,", "silence,command", "silence,command=256",
                           "silence,times=0", "silence,times=-2", "slow,delay=-1", "short,keep=x",
                           "garbled,byte=0x100", "refuse,colour=red", "Silence"}) {
    Fault fault{};
    // Fresh for each text, so a message left by an earlier refusal cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(vornsim::parseFaultOption(text, fault, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace

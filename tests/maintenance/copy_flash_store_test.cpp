// The store-name record and the file-system update against the simulated
// generator: the exact bytes on the wire and the result of every reply.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../device/sim_line.h"
#include "device/exchange.h"
#include "maintenance/flash_store.h"

namespace {

using namespace simline;
using vornsim::FaultKind;

// The record as the generator reads it: attention, then 0x0E, the name in a
// zero-padded 33-byte field, zero filler.
Bytes storeNameExchange(const std::string& name) {
  Bytes record(vornsim::kStoreNameRecordSize, 0);
  record[0] = vornsim::cmd::kStoreName;
  vornsim::putText(record, 1, 33, name);
  return Bytes{vornsim::cmd::kAttention} + record;
}

struct FlashStoreTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(line.started) << line.sim.lastError();
    openPort(line.device);
    ASSERT_EQ(line.device.isOpen, 1);
  }
  // A program the generator has taken, so that a name can be stored.
  void sendProgram(const std::string& text) {
    Bytes buffer(9, 0);
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(0);
    ASSERT_EQ(
        sendProgramBlock(line.device, buffer.data(), static_cast<std::uint32_t>(text.size() + 1)),
        LinkResult::Ok);
    line.wire(WAKE_UP + programBlock(text));
    line.sim.clearReceived();
  }

  SimLine line;
};

TEST_F(FlashStoreTest, NameStoredAndMadeVisibleByTheUpdate) {
  sendProgram("1000\n");
  const std::string name(32, 'n');  // the longest: byte 33 stays zero
  EXPECT_EQ(storeFlashName(line.device, name.c_str()), LinkResult::Ok);
  EXPECT_EQ(updateFileSystem(line.device), LinkResult::Ok);
  const Bytes expected = storeNameExchange(name) + Bytes{0x11};
  EXPECT_EQ(line.wire(expected), expected);
  const auto files = line.sim.flashFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, name);
  EXPECT_EQ(line.device.isOpen, 1);
}

TEST_F(FlashStoreTest, RecordLayout) {
  unsigned char record[STORE_NAME_RECORD_SIZE];
  std::fill(std::begin(record), std::end(record), 0xAA);
  buildStoreNameRecord(record, "a.b");
  Bytes expected(62, 0);
  expected[0] = 0x0E;
  vornsim::putText(expected, 1, 33, "a.b");
  EXPECT_EQ(Bytes(std::begin(record), std::end(record)), expected);
  // A longer name is cut so that the field keeps its zero byte.
  buildStoreNameRecord(record, std::string(40, 'x').c_str());
  EXPECT_EQ(record[32], 'x');
  EXPECT_EQ(record[33], 0);
}

TEST_F(FlashStoreTest, RepliesAndTheirResults) {
  sendProgram("1000\n");
  line.device.readTimeoutMs = 20;
  auto garbled = [](int command) {
    vornsim::Fault f = fault(FaultKind::GarbledReply, command);
    f.byte = 0x4A;
    return f;
  };
  const struct {
    const char* what;
    std::vector<vornsim::Fault> faults;
    LinkResult store;
    LinkResult update;
  } cases[] = {
      {"refused",
       {fault(FaultKind::Refuse, 0x0E), fault(FaultKind::Refuse, 0x11)},
       LinkResult::Refused,
       LinkResult::Refused},
      {"other byte", {garbled(0x0E), garbled(0x11)}, LinkResult::BadReply, LinkResult::BadReply},
      {"no reply", {fault(FaultKind::Silence, 0x0E)}, LinkResult::BadReply, LinkResult::Ok},
      {"no attention",
       {fault(FaultKind::WrongAttention, 0x08)},
       LinkResult::NoAttention,
       LinkResult::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.faults) line.sim.addFault(f);
    EXPECT_EQ(storeFlashName(line.device, "prog"), c.store);
    EXPECT_EQ(updateFileSystem(line.device), c.update);
    line.sim.waitIdle(60, 2000);
    line.sim.clearFaults();
  }
}

TEST_F(FlashStoreTest, SilentGeneratorIsReadFortyTimesWithThePauseBetween) {
  line.device.readTimeoutMs = 10;
  line.sim.addFault(fault(FaultKind::Silence, 0x11));
  int waits = 0;
  const auto start = testpty::Clock::now();
  EXPECT_EQ(updateFileSystem(line.device, [&] { ++waits; }), LinkResult::BadReply);
  EXPECT_GE(testpty::msSince(start), 40 * 10);
  EXPECT_EQ(waits, 39);  // between the reads, not after the last
  EXPECT_STREQ(line.device.errorText, "USB: Could not read all bytes");
  EXPECT_EQ(line.wire(WAKE_UP.size() + 1), WAKE_UP + Bytes{0x11});  // no attention first
}

// An attention answer that came after the store gave up on it is not read
// as the reply to the update that follows.
TEST_F(FlashStoreTest, LateAnswerIsNotTakenForTheUpdatesReply) {
  sendProgram("1000\n");
  line.sim.addFault(fault(FaultKind::SlowReply, 0x08, 1, 0, line.device.readTimeoutMs + 100));
  EXPECT_EQ(storeFlashName(line.device, "prog"), LinkResult::NoAttention);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the late 4C has come
  EXPECT_EQ(updateFileSystem(line.device), LinkResult::Ok);
}

TEST_F(FlashStoreTest, NothingSentOnAClosedRecordOrWithoutAName) {
  EXPECT_EQ(storeFlashName(line.device, ""), LinkResult::Ok);
  EXPECT_EQ(storeFlashName(line.device, nullptr), LinkResult::Ok);
  closePort(line.device);
  line.wire(WAKE_UP);
  line.sim.clearReceived();
  EXPECT_EQ(storeFlashName(line.device, "prog"), LinkResult::Ok);
  EXPECT_EQ(updateFileSystem(line.device), LinkResult::Ok);
  EXPECT_TRUE(line.wire(0).empty());
}

}  // namespace

// The fault campaign: every command that talks to the generator, in the real
// window, against a simulated generator that misbehaves on the command's
// exchange: silence, a wrong attention byte, a refusal, a short reply,
// garbage, a slow reply (within the read bound), a late one (after the read
// gave up) and an unplug in the middle of the exchange. Each
// case names what the user must meet (messages, in order, or the state the
// run is left in), the bound it must be met in, and what the device and the
// editor are left as. The measured times are printed as one table when the
// program ends.
//
// Bounds follow the application's own: a read waits at most the line's
// readTimeoutMs (500 ms) for its next byte, a query is tried 10 times with
// 100 or 200 ms after a failure and 500 ms before a second open, and the
// poller sleeps 250 ms a cycle; the bound adds room for the exchanges
// themselves and a busy machine. Faults
// whose only cost is a longer wait (a one-byte reply cut short is simply no
// reply: 40 reads of 500 ms) are left to the maintenance tests, which give
// the line a shorter bound; they are marked n/a here with the reason.
#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim/wire_records.h"
#include "sim_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = SimWindowTest::Bytes;
using prompts::Icon;
using vornsim::Fault;
using vornsim::FaultKind;

constexpr int READ_MS = 500;  // the line's bound for the next byte of a read
constexpr int CYCLE_MS = 250;
// Room for the exchanges themselves and a busy machine, beyond the waits.
long boundFor(long waitsMs) {
  return waitsMs + 500 + waitsMs / 10;
}
constexpr int DELAY_MS = 300;           // a slow reply: late, but within the read bound
constexpr int LATE_MS = READ_MS + 200;  // a late reply: after its read gave up

const char* const RUNNING_PROGRAM = "dwell 60\n1000\n2000\n";
const char* const ERROR_WRITING = "Error writing USB      ";
const char* const DONE_COPYING = "Done copying file(s)          ";

// One line of the printed table.
struct Result {
  std::string command, fault, outcome;
  long ms = -1;      // -1: not applicable
  long waitsMs = 0;  // the application's read bounds and pauses on the path
};

std::vector<Result>& results() {
  static std::vector<Result> all;
  return all;
}

class FaultTablePrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    if (results().empty()) return;
    std::printf("\n%-20s %-16s %6s %6s %6s  %s\n", "command", "fault", "ms", "waits", "bound",
                "outcome");
    for (const Result& r : results()) {
      if (r.ms < 0) {
        std::printf("%-20s %-16s %6s %6s %6s  %s\n", r.command.c_str(), r.fault.c_str(), "-", "-",
                    "-", r.outcome.c_str());
      } else {
        std::printf("%-20s %-16s %6ld %6ld %6ld  %s\n", r.command.c_str(), r.fault.c_str(), r.ms,
                    r.waitsMs, boundFor(r.waitsMs), r.outcome.c_str());
      }
    }
    std::printf(
        "(ms: from the command to its last message, or to the outcome; waits: the read\n"
        "bounds and pauses of the path; bound: waits + 500 ms + 10 %%)\n");
  }
};

[[maybe_unused]] ::testing::Environment* const printer =
    ::testing::AddGlobalTestEnvironment(new FaultTablePrinter);

Fault fault(FaultKind kind, int command, int times = 1, std::size_t keep = 0, int delayMs = 0,
            unsigned char byte = 0x00) {
  Fault f{};
  f.kind = kind;
  f.command = command;
  f.times = times;
  f.keepBytes = keep;
  f.delayMs = delayMs;
  f.byte = byte;
  return f;
}

// Lets one exchange of command through untouched, so that the fault behind
// it hits the next one.
Fault passOnce(int command) {
  return fault(FaultKind::SlowReply, command, 1, 0, 0);
}

struct Message {
  std::string text, title;
  Icon icon = Icon::Information;
  bool textStartsOnly = false;  // the text only begins with text
};

// Records when each message came.
struct TimingPrompter : ScriptedPrompter {
  prompts::Answer message(const std::string& text, const std::string& title, Icon icon,
                          prompts::Buttons buttons) override {
    if (buttons == prompts::Buttons::Ok) shownAt.push_back(Clock::now());
    return ScriptedPrompter::message(text, title, icon, buttons);
  }
  std::vector<Clock::time_point> shownAt;  // plain messages only
};

long msBetween(Clock::time_point from, Clock::time_point to) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

std::size_t countRuns(const Bytes& bytes, unsigned char code, std::size_t length = 10) {
  const Bytes run(length, code);
  std::size_t found = 0;
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), run.begin(), run.end())) != bytes.end(); it += length)
    ++found;
  return found;
}

// A command run once per fault against the same window.
struct Case {
  const char* fault;
  std::vector<Fault> faults;  // empty: not applicable
  std::vector<Message> messages;
  std::string outcome;
  long waitsMs = 0;
  std::function<void()> check;  // further expectations afterwards
  const char* notApplicable = nullptr;
};

// Whether the current monitored run's record holds a failed poll for this
// reason: a single one is on the status line only until the next poll.
bool recordedFailure(MyFrame* frame, const std::string& reason) {
  return WaitFor([&] {
    if (!frame->monitoredRun()) return false;
    for (const RunSample& sample : frame->monitoredRun()->samples()) {
      if (sample.kind == RunSample::Kind::Failed && sample.note.rfind(reason, 0) == 0) return true;
    }
    return false;
  });
}

struct FaultCampaignTest : SimWindowTest {
  void SetUp() override {
    SimWindowTest::SetUp();
    std::filesystem::create_directories(folder / "bin/firmware");
    Bytes body(100);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 7);
    const std::uint16_t crc = vornsim::crc16Xmodem(body);
    putFile(folder / "bin/firmware/vorn.bin",
            std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)} +
                std::string(body.begin(), body.end()));
    programFile = folder / "tone.frq";
    putFile(programFile, "1000\n");
  }

  // Leaves the generator well, plugged in, idle and with its autorun file,
  // and the window idle and editable, for the next case.
  void recover() {
    sim.clearFaults();
    sim.clearStatusScript();
    if (!sim.plugged()) {
      ASSERT_TRUE(sim.replug()) << sim.lastError();
    }
    if (frame->generator().runGoing() || !frame->editor()->IsEditable()) {
      sendCommand(frame, ID_STOP);
      ASSERT_TRUE(
          WaitFor([&] { return !frame->generator().runGoing() && frame->editor()->IsEditable(); }));
    }
    { const auto claim = frame->generator().poller()->claimDevice(); }
    frame->applyDisplay();
    sim.waitIdle(50, 2000);
    sim.setAutorunPresent(true);
    sim.clearReceived();
    timing.asked.clear();
    timing.shownAt.clear();
  }

  // Runs command once per case: answers queued by prepare, faults armed, the
  // command sent; the messages and the time to the last one checked.
  void runRow(const char* command, int id, const std::function<void()>& prepare,
              const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + " / " + c.fault);
      Result result{command, c.fault, c.outcome};
      if (c.faults.empty()) {
        result.outcome = std::string("n/a: ") + c.notApplicable;
        results().push_back(result);
        continue;
      }
      recover();
      if (HasFatalFailure()) return;
      if (prepare) prepare();
      frame->editor()->SetValue(RUNNING_PROGRAM);
      for (const Fault& f : c.faults) sim.addFault(f);
      const auto start = Clock::now();
      sendCommand(frame, id);
      const auto returned = Clock::now();

      std::vector<Question> shown;
      for (const Question& q : timing.asked)
        if (q.kind == Question::Message && q.buttons == prompts::Buttons::Ok) shown.push_back(q);
      EXPECT_EQ(shown.size(), c.messages.size());
      for (std::size_t i = 0; i < std::min(shown.size(), c.messages.size()); ++i) {
        const Message& m = c.messages[i];
        if (m.textStartsOnly) {
          EXPECT_EQ(shown[i].text.rfind(m.text, 0), 0u) << shown[i].text;
          expectMessage(shown[i], shown[i].text, m.title, m.icon);
        } else {
          expectMessage(shown[i], m.text, m.title, m.icon);
        }
      }
      result.ms = msBetween(start, shown.empty() ? returned : timing.shownAt.back());
      result.waitsMs = c.waitsMs;
      EXPECT_LE(result.ms, boundFor(c.waitsMs));
      // Every path that opened the device has closed it (a monitored run's
      // poller opens it again for its polls).
      if (!frame->generator().runGoing()) {
        EXPECT_EQ(frame->generator().device().isOpen, 0);
      }
      if (c.check) c.check();
      results().push_back(result);
      // A late reply given up on is still on its way: let it come before
      // the next case, which would otherwise meet it in the middle of its
      // own exchange (nothing can tell a late byte from an answer then).
      if (std::string(c.fault) == "late reply")
        WaitFor([] { return false; }, std::chrono::milliseconds(2 * LATE_MS));
    }
    recover();
  }

  // Run and Run Stand Alone: a started run (the editor read-only while a
  // monitored one is polled), or the editor left editable.
  std::function<void()> started(bool monitored) {
    return [this, monitored] {
      EXPECT_EQ(frame->generator().runGoing(), monitored);
      EXPECT_TRUE(WaitFor([&] { return sim.programRunning(); }));
      EXPECT_EQ(frame->editor()->IsEditable(), !monitored);
    };
  }
  std::function<void()> notStarted() {
    return [this] {
      EXPECT_FALSE(frame->generator().runGoing());
      EXPECT_FALSE(sim.programRunning());
      EXPECT_TRUE(frame->editor()->IsEditable());
    };
  }

  // Stop and the run controls do not talk to the generator themselves: the
  // poller sends them on its next cycle, whatever its polls meet. The fault
  // hits the polls of a monitored run; the command is given once it has.
  struct PollerCase {
    const char* fault;
    Fault poll;  // the fault on the poll (0x01)
    std::string outcome;
    const char* notApplicable = nullptr;
  };
  void runPollerRow(const char* command, const std::vector<int>& ids,
                    const std::vector<unsigned char>& codes) {
    const std::vector<PollerCase> cases = {
        {"silence", fault(FaultKind::Silence, 0x01, -1), ""},
        {"wrong attention", {}, "", "the poll cycle has no attention handshake"},
        {"refusal", fault(FaultKind::Refuse, 0x01, -1), ""},
        {"short reply", fault(FaultKind::ShortReply, 0x01, -1, 20), ""},
        {"garbage", fault(FaultKind::GarbledReply, 0x01, 1), ""},
        {"slow reply", fault(FaultKind::SlowReply, 0x01, -1, 0, DELAY_MS), ""},
        {"late reply", fault(FaultKind::SlowReply, 0x01, -1, 0, LATE_MS), ""},
        {"unplug", fault(FaultKind::Unplug, 0x01, 1, 20), ""},
    };
    const bool isStop = ids.front() == ID_STOP;
    for (const PollerCase& c : cases) {
      SCOPED_TRACE(std::string(command) + " / " + c.fault);
      Result result{command, c.fault, c.outcome};
      if (c.notApplicable) {
        result.outcome = std::string("n/a: ") + c.notApplicable;
        results().push_back(result);
        continue;
      }
      recover();
      if (HasFatalFailure()) return;
      frame->editor()->SetValue(RUNNING_PROGRAM);
      sendCommand(frame, ID_RUN);
      ASSERT_TRUE(WaitFor([&] {
        return frame->pages().stateLabel->GetLabel() == "Status          : Running  line 2";
      }));
      const FaultKind kind = c.poll.delayMs == LATE_MS ? FaultKind::Silence : c.poll.kind;
      long waitsMs = CYCLE_MS;
      std::unique_lock<std::timed_mutex> hold;
      if (kind == FaultKind::GarbledReply && !isStop) {
        // The controls go out ahead of the cycle's poll, which then reads
        // the inverted flags; given while the poller is held between cycles,
        // so that the order is certain.
        hold = frame->generator().poller()->claimDevice();
        ASSERT_TRUE(hold.owns_lock());
        sim.addFault(c.poll);
        sim.clearReceived();
      } else {
        sim.addFault(c.poll);
        // Until a poll has met the fault.
        const std::string seen =
            kind == FaultKind::Unplug      ? "Status          : Cannot open device file"
            : kind == FaultKind::SlowReply ? "Status          : Running  line 2"
                                           : "Status          : USB: Could not read all bytes";
        if (kind == FaultKind::GarbledReply) {
          // The inverted reply says stopped; the next one does not confirm
          // it, and the run goes on as it showed.
          sim.clearReceived();
          ASSERT_TRUE(pollsSeen(3));
          EXPECT_TRUE(frame->generator().runGoing());
          EXPECT_EQ(frame->pages().stateLabel->GetLabel(), "Status          : Running  line 2");
        } else {
          WaitFor([] { return false; }, std::chrono::milliseconds(DELAY_MS * 2));
          ASSERT_TRUE(WaitFor([&] { return frame->pages().stateLabel->GetLabel() == seen; }));
        }
        // A poll in progress may hold the command back by its own bound.
        if (kind != FaultKind::Unplug && kind != FaultKind::GarbledReply)
          waitsMs += kind == FaultKind::SlowReply ? 2 * DELAY_MS : READ_MS;
        sim.clearReceived();
      }
      const auto start = Clock::now();
      for (const int id : ids) sendCommand(frame, id);
      if (hold.owns_lock()) hold.unlock();
      const bool unplugged = kind == FaultKind::Unplug;
      bool done = false;
      if (isStop) {
        done = WaitFor([&] {
          return !frame->generator().runGoing() && frame->editor()->IsEditable() &&
                 (unplugged || countRuns(sim.received(), 0x02) >= 1);
        });
      } else if (unplugged) {
        done = WaitFor([&] {
          return frame->generator().poller()->control4Request.load() +
                     frame->generator().poller()->control6Request.load() +
                     frame->generator().poller()->control7Request.load() ==
                 0;
        });
      } else {
        done = WaitFor([&] {
          const Bytes got = sim.received();
          return std::all_of(codes.begin(), codes.end(),
                             [&](unsigned char code) { return countRuns(got, code) >= 1; });
        });
      }
      result.ms = msBetween(start, Clock::now());
      result.waitsMs = waitsMs;
      EXPECT_TRUE(done);
      EXPECT_LE(result.ms, boundFor(waitsMs));
      if (unplugged) {
        // Nothing could be sent, and nothing hangs: the request is dropped.
        EXPECT_TRUE(sim.received().empty());
        result.outcome = isStop ? "run ended, editor editable; nothing sent (no line)"
                                : "requests dropped (no line); the run goes on";
        if (!isStop) {
          EXPECT_TRUE(frame->generator().runGoing());
        }
      } else if (isStop) {
        result.outcome = "stop sequence sent, run ended, editor editable";
        if (kind == FaultKind::GarbledReply)
          result.outcome =
              "the inverted reply's end was not confirmed; Stop sends the stop sequence";
      } else {
        result.outcome = "the ten bytes of each control sent";
        if (kind == FaultKind::GarbledReply) {
          // The controls change the state bits that the fault inverts: the
          // inverted reply says stopped, the next one does not confirm it.
          EXPECT_TRUE(pollsSeen(3));
          EXPECT_TRUE(frame->generator().runGoing());
          result.outcome += "; the next poll's inverted reply ends nothing, the run goes on";
        }
      }
      if (isStop) {
        const auto claim = frame->generator().poller()->claimDevice();
        EXPECT_EQ(frame->generator().device().isOpen, 0);
      }
      results().push_back(result);
    }
    recover();
  }

  // Until the generator has taken count polls since its record was cleared.
  bool pollsSeen(std::size_t count) {
    return WaitFor([&] {
      const Bytes got = sim.received();
      return static_cast<std::size_t>(std::count(got.begin(), got.end(), 0x01)) >= count;
    });
  }

  TimingPrompter timing;
  std::string programFile;
};

// Run, monitored. Its exchanges: 7 x 0x02, device information (attention,
// 0x05, 62 bytes) up to 10 times, program block (attention, 0x0D,
// acknowledgement), start byte.
TEST_F(FaultCampaignTest, Run) {
  const Message linkFailure{"Cannot get attention.   Status:0     ", "Run"};
  runRow("Run", ID_RUN, nullptr,
         {
             {"silence",
              {fault(FaultKind::Silence, 0x08, -1)},
              {linkFailure},
              "10 queries fail, link failure message",
              10 * (READ_MS + 100),
              notStarted()},
             {"wrong attention",
              {fault(FaultKind::WrongAttention, 0x08, -1)},
              {linkFailure},
              "10 queries fail, link failure message",
              10 * 100,
              notStarted()},
             {"refusal",
              {fault(FaultKind::Refuse, 0x0D)},
              {{ERROR_WRITING, "Error"}},
              "program refused, editor editable again",
              100,
              notStarted()},
             {"short reply",
              {fault(FaultKind::ShortReply, 0x05, 1, 10)},
              {},
              "query tried again, run started",
              READ_MS + 200 + 100,
              started(true)},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x0D, 1, 0, 0, 0x4D)},
              {{ERROR_WRITING, "Error"}},
              "acknowledgement 0x4D, editor editable again",
              100,
              notStarted()},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x05, 1, 0, DELAY_MS)},
              {},
              "run started",
              2 * DELAY_MS + 100,
              started(true)},  // 100: before closing
             {"late reply",
              {fault(FaultKind::SlowReply, 0x05, 1, 0, LATE_MS)},
              {},
              "query given up, the late record thrown away; run started",
              2 * (READ_MS + 200) + 100,
              started(true)},
             {"unplug",
              {fault(FaultKind::Unplug, 0x0D)},
              {{ERROR_WRITING, "Error"}},
              "no acknowledgement (line gone), editor editable again",
              100,
              notStarted()},
         });
}

// Run Stand Alone: the same road, the faults on other steps of it.
TEST_F(FaultCampaignTest, RunStandAlone) {
  runRow("Run Stand Alone", ID_RUN_STAND_ALONE, nullptr,
         {
             {"silence",
              {passOnce(0x08), fault(FaultKind::Silence, 0x08)},
              {{ERROR_WRITING, "Error"}},
              "no attention before the program block",
              READ_MS + 100,
              notStarted()},
             {"wrong attention",
              {passOnce(0x08), fault(FaultKind::WrongAttention, 0x08)},
              {{ERROR_WRITING, "Error"}},
              "no attention before the program block",
              100,
              notStarted()},
             {"refusal",
              {fault(FaultKind::Refuse, 0x05)},
              {},
              "6B taken as the record's first byte, short; tried again, run started",
              READ_MS + 200 + 100,
              started(false)},
             {"short reply",
              {fault(FaultKind::ShortReply, 0x05, 1, 61)},
              {},
              "query tried again, run started",
              READ_MS + 200 + 100,
              started(false)},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x05)},
              {{"No valid answer: the device information record is not valid (magic number "
                "e6fae699).     ",
                "Run Stand Alone"}},
              "inverted record: its magic number is wrong; nothing sent, run refused",
              100,
              notStarted()},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x0D, 1, 0, DELAY_MS)},
              {},
              "run started",
              DELAY_MS + 100,
              started(false)},
             {"late reply",
              {passOnce(0x08), fault(FaultKind::SlowReply, 0x08, 1, 0, LATE_MS)},
              {{ERROR_WRITING, "Error"}},
              "attention before the block given up",
              READ_MS + 100,
              notStarted()},
             {"unplug",
              {fault(FaultKind::Unplug, 0x0D, 1, 1)},
              {},
              "program accepted, then the line dropped: the lost start byte is not told",
              100,
              [this] {
                EXPECT_FALSE(frame->generator().runGoing());
                EXPECT_FALSE(sim.programRunning());
                EXPECT_TRUE(frame->editor()->IsEditable());  // nothing polls it
              }},
         });
}

TEST_F(FaultCampaignTest, Stop) {
  runPollerRow("Stop", {ID_STOP}, {0x02});
}

TEST_F(FaultCampaignTest, RunControls) {
  runPollerRow("Controls 07, 06, 04", {ID_RUN_CONTROL7, ID_RUN_CONTROL6, ID_RUN_CONTROL4},
               {0x07, 0x06, 0x04});
}

// Device Info: stop sequence, then up to 10 queries (attention, 0x05, 62 bytes).
TEST_F(FaultCampaignTest, DeviceInfo) {
  const auto shown = [this](const char* start) {
    return [this, start] {
      EXPECT_TRUE(frame->pages().messageLabel->GetLabel().StartsWith(start))
          << frame->pages().messageLabel->GetLabel();
      EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
    };
  };
  const auto keptEarlier = [this] {
    EXPECT_EQ(frame->pages().messageLabel->GetLabel(), "earlier");
  };
  runRow("Device Info", ID_DEVICE_INFO,
         [this] { frame->pages().messageLabel->SetLabel("earlier"); },
         {
             {"silence",
              {fault(FaultKind::Silence, 0x08, -1)},
              {{"Cannot get attention.   Status:0     ", "Device Info"}},
              "10 queries fail, link failure message",
              10 * (READ_MS + 100),
              keptEarlier},
             {"wrong attention",
              {fault(FaultKind::WrongAttention, 0x08, -1)},
              {{"Cannot get attention.   Status:0     ", "Device Info"}},
              "10 queries fail, link failure message",
              10 * 100,
              keptEarlier},
             {"refusal",
              {fault(FaultKind::Refuse, 0x05)},
              {},
              "short record, tried again, information shown",
              READ_MS + 200,
              shown("Model:  Drin\nFirmware Ver: 18")},
             {"short reply",
              {fault(FaultKind::ShortReply, 0x05, -1, 61)},
              {{"USB: Could not read all bytes.   Status:0     ", "Device Info"}},
              "10 queries fail, link failure message",
              10 * (READ_MS + 200),
              keptEarlier},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x05)},
              {},
              "inverted record shown as it is (short form), told not valid",
              100,
              shown("Model:  Unknown\nLast error:  65535\n\nNot a valid device information "
                    "record: its magic number is e6fae699, not 19051966.")},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x05, 1, 0, DELAY_MS)},
              {},
              "information shown",
              2 * DELAY_MS + 100,
              shown("Model:  Drin\nFirmware Ver: 18")},
             {"late reply",
              {fault(FaultKind::SlowReply, 0x05, 1, 0, READ_MS + 200)},
              {},
              "query given up, the late record thrown away; information shown",
              2 * (READ_MS + 200),
              shown("Model:  Drin\nFirmware Ver: 18")},
             {"unplug",
              {fault(FaultKind::Unplug, 0x05, 1, 10)},
              {{"Cannot open device file.   Status:0     ", "Device Info"}},
              "line gone mid-record; 9 more tries find no node",
              200 + 9 * 500,
              keptEarlier},
         });
}

// Key pad status: stop sequence, then up to 10 queries (0x02, attention,
// 0x0F, 100 bytes).
TEST_F(FaultCampaignTest, KeypadStatus) {
  const auto table = [this] {
    EXPECT_TRUE(frame->pages().messageLabel->GetLabel().StartsWith("Key\tError"))
        << frame->pages().messageLabel->GetLabel();
    EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
  };
  const std::string header =
      "Key\tError\t\tStatus\tSignal\tReference\tDelta\tNDI\n" + std::string(70, '-') + "\n";
  runRow("Key pad status", ID_KEYPAD_STATUS, nullptr,
         {
             {"silence",
              {fault(FaultKind::Silence, 0x0F)},
              {},
              "no record, tried again, table shown",
              READ_MS + 200,
              table},
             {"wrong attention",
              {fault(FaultKind::WrongAttention, 0x08, -1)},
              {{"Cannot get attention.   Status:0     ", "Key pad status"}},
              "10 queries fail, link failure message",
              10 * 100,
              nullptr},
             {"refusal",
              {fault(FaultKind::Refuse, 0x0F)},
              {},
              "short record, tried again, table shown",
              READ_MS + 200,
              table},
             {"short reply",
              {fault(FaultKind::ShortReply, 0x0F, 1, 40)},
              {},
              "tried again, table shown",
              READ_MS + 200,
              table},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x0F)},
              {},
              "inverted record shown, masked",
              100,
              [this, header] {
                // Key 0 inverted: signal 500 -> 65035, reference 520 -> 65015.
                EXPECT_TRUE(frame->pages().messageLabel->GetLabel().StartsWith(
                    header + "0\tfff8f8fc\t\t16\t65035\t65015\t\t-20\t255\n"))
                    << frame->pages().messageLabel->GetLabel();
              }},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x0F, 1, 0, DELAY_MS)},
              {},
              "table shown",
              2 * DELAY_MS + 100,
              table},
             {"late reply",
              {fault(FaultKind::SlowReply, 0x0F, 1, 0, LATE_MS)},
              {},
              "query given up, the late record thrown away; table shown",
              2 * (READ_MS + 200),
              table},
             {"unplug",
              {fault(FaultKind::Unplug, 0x0F, 1, 50)},
              {{"Cannot open device file.   Status:0     ", "Key pad status"}},
              "line gone mid-record; 9 more tries find no node",
              200 + 9 * 500,
              nullptr},
         });
}

// Delete AutoRun: confirmation, stop sequence, attention, ten 0x0C, one reply byte.
TEST_F(FaultCampaignTest, DeleteAutorun) {
  const Message failed{"Error deleting autorun           ", " Error ", Icon::Error};
  const Message noAnswer{"Device does not respond     ", "Error", Icon::Error};
  const auto kept = [this] { EXPECT_TRUE(sim.autorunPresent()); };
  runRow(
      "Delete AutoRun", ID_DELETE_AUTORUN, [this] { timing.answerMessage(prompts::Answer::Ok); },
      {
          {"silence", {fault(FaultKind::Silence, 0x08)}, {noAnswer}, "no attention", READ_MS, kept},
          {"wrong attention",
           {fault(FaultKind::WrongAttention, 0x08)},
           {noAnswer},
           "no attention",
           100,
           kept},
          {"refusal", {fault(FaultKind::Refuse, 0x0C)}, {failed}, "refused", 100, kept},
          {"short reply",
           {},
           {},
           "",
           0,
           nullptr,
           "a one-byte reply cut short is no reply (40 reads of 500 ms); "
           "maintenance tests cover it"},
          {"garbage",
           {fault(FaultKind::GarbledReply, 0x0C, 1, 0, 0, 0x4D)},
           {failed},
           "reply 0x4D (the generator did delete it: only the reply was garbled)",
           100,
           nullptr},
          {"slow reply",
           {fault(FaultKind::SlowReply, 0x0C, 1, 0, DELAY_MS)},
           {{"Autorun deleted ok           ", " Deleted "}},
           "deleted",
           DELAY_MS + 100,
           [this] { EXPECT_FALSE(sim.autorunPresent()); }},
          {"late reply",
           {fault(FaultKind::SlowReply, 0x08, 1, 0, LATE_MS)},
           {noAnswer},
           "attention given up",
           READ_MS,
           kept},
          {"unplug",
           {fault(FaultKind::Unplug, 0x0C)},
           {failed},
           "no reply (line gone), told at once",
           100,
           nullptr},
      });
}

// Copy To RIre of one file: confirmation, stop sequence, file choice, program
// block, store-name record, file-system update.
TEST_F(FaultCampaignTest, CopyToRire) {
  // The closing message: the file was not stored, and why.
  const auto notStored = [this](const std::string& why) {
    return Message{"Not every file was copied.     \n\nNot stored:\n  " + programFile + ": " + why +
                       "\n\nThe file system was brought up to date.",
                   "Error"};
  };
  const Message noResponse{"Could not copy tone.frq:\nthe generator does not respond     ",
                           "Error"};
  const auto flash = [](const std::string& why) {
    return Message{"Could not write to flash     \ntone.frq: " + why, "Error"};
  };
  const auto stored = [this](bool yes) {
    return [this, yes] { EXPECT_EQ(sim.flashFiles().size(), yes ? 1u : 0u); };
  };
  runRow("Copy To RIre", ID_COPY_TO_RIRE,
         [this] {
           timing.answerMessage(prompts::Answer::Ok);
           timing.answerFiles({programFile});
         },
         {
             {"silence",
              {fault(FaultKind::Silence, 0x08)},
              {noResponse, notStored("the generator does not respond")},
              "no attention before the block; the file-system update still follows",
              READ_MS + 200,
              stored(false)},
             {"wrong attention",
              {fault(FaultKind::WrongAttention, 0x08)},
              {noResponse, notStored("the generator does not respond")},
              "no attention before the block; the file-system update still follows",
              200,
              stored(false)},
             {"refusal",
              {fault(FaultKind::Refuse, 0x0E)},
              {flash("the generator refused to store it"),
               notStored("the generator refused to store it")},
              "store refused; the update still follows",
              200,
              stored(false)},
             {"short reply",
              {},
              {},
              "",
              0,
              nullptr,
              "one-byte replies only: cut short is no reply (40 reads of 500 ms); "
              "maintenance tests cover it"},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x0E, 1, 0, 0, 0x4D)},
              {flash("no valid answer from the generator"),
               notStored("no valid answer from the generator")},
              "store reply 0x4D; the update still follows (only the reply was garbled)",
              200,
              nullptr},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x0E, 1, 0, DELAY_MS)},
              {{DONE_COPYING, " Done "}},
              "stored",
              DELAY_MS + 200,
              stored(true)},
             {"late reply",
              {},
              {},
              "",
              0,
              nullptr,
              "the late answer would race the update's own reply here; the flash store "
              "test covers it"},
             {"unplug",
              {fault(FaultKind::Unplug, 0x0E)},
              {flash("no valid answer from the generator"),
               {"Could not update file system     \n\nNot stored:\n  " + programFile +
                    ": no valid answer from the generator",
                "Error"}},
              "no store reply (line gone); the update cannot be written",
              200,
              nullptr},
         });
}

// Upgrade Firmware: two confirmations, stop sequence, image check,
// attention, firmware frame, one reply byte.
TEST_F(FaultCampaignTest, UpgradeFirmware) {
  const Message noAnswer{"Device does not respond     ", "Error", Icon::Error};
  runRow("Upgrade Firmware", ID_UPGRADE_FIRMWARE,
         [this] {
           timing.answerMessage(prompts::Answer::Ok);
           timing.answerMessage(prompts::Answer::Ok);
         },
         {
             {"silence",
              {fault(FaultKind::Silence, 0x08)},
              {noAnswer},
              "no attention",
              READ_MS,
              nullptr},
             {"wrong attention",
              {fault(FaultKind::WrongAttention, 0x08)},
              {noAnswer},
              "no attention",
              100,
              nullptr},
             {"refusal",
              {fault(FaultKind::Refuse, 0x55)},
              {{"Error occured    \nLook for message on device     ", "Error"}},
              "refused: the generator's display tells why",
              100,
              nullptr},
             {"short reply",
              {},
              {},
              "",
              0,
              nullptr,
              "a one-byte reply cut short is no reply (40 reads of 1250 ms); "
              "maintenance tests cover it"},
             {"garbage",
              {fault(FaultKind::GarbledReply, 0x55, 1, 0, 0, 0x4D)},
              {{"Error occured\nInvalid response from device  ", "Error", Icon::Error}},
              "reply 0x4D",
              100,
              nullptr},
             {"slow reply",
              {fault(FaultKind::SlowReply, 0x55, 1, 0, DELAY_MS)},
              {{"Firmware upgrade, part#2:", "First Part Done", Icon::Information, true}},
              "first part done",
              DELAY_MS + 100,
              nullptr},
             {"late reply",
              {fault(FaultKind::SlowReply, 0x08, 1, 0, LATE_MS)},
              {noAnswer},
              "attention given up",
              READ_MS,
              nullptr},
             {"unplug",
              {fault(FaultKind::Unplug, 0x55)},
              {{"Error occured\nInvalid response 2 from device   ", "Error", Icon::Error}},
              "no reply (line gone), told at once",
              100,
              nullptr},
         });
}

// A monitored run whose generator sends what it should not.
struct MonitoredRunFaultsTest : SimWindowTest {
  explicit MonitoredRunFaultsTest(std::uint8_t firmwareVersion = 18)
      : SimWindowTest(configFor(firmwareVersion)) {}
  static vornsim::Config configFor(std::uint8_t firmwareVersion) {
    vornsim::Config config;
    config.firmwareVersion = firmwareVersion;
    return config;
  }
  static vornsim::RunStatus running(std::uint16_t line) {
    vornsim::RunStatus r;
    r.totalTime = 60;
    r.remainingTime = 50;
    r.line = line;
    r.flags = 0;
    r.a = {true, 1000.0 * line, 50.0};
    r.d = {true, 4.0, 50.0};
    return r;
  }
  bool statusIs(const wxString& text, std::chrono::milliseconds within = std::chrono::seconds(3)) {
    return WaitFor([&] { return frame->pages().stateLabel->GetLabel() == text; }, within);
  }
  wxString selected() const {
    long from = 0, to = 0;
    frame->editor()->GetSelection(&from, &to);
    return frame->editor()->GetRange(from, to);
  }
  void startRun() {
    frame->editor()->SetValue(RUNNING_PROGRAM);
    sendCommand(frame, ID_RUN);
    ASSERT_TRUE(frame->generator().runGoing());
    ASSERT_TRUE(statusIs("Status          : Running  line 2"));
  }
};

// Replies that no generator sends: control bytes in the text fields. Each
// is a failed poll: the run goes on, nothing is ended and no syntax error is
// fetched or shown, no value is shown; the next good reply is shown as usual.
TEST_F(MonitoredRunFaultsTest, ImplausibleRepliesArePolledAgain) {
  startRun();
  const auto raw = [](std::uint16_t line, std::uint8_t flags = 0) {
    vornsim::RunStatus r = running(line);
    r.flags = flags;
    return vornsim::statusReply(r, vornsim::StatusForm::Long);
  };
  std::vector<std::uint8_t> bell = raw(3), escape = raw(3, 0x03);
  vornsim::putText(bell, 36, 12, "12\x07");
  escape[24] = 0x1B;
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {bell, "Invalid reply: byte 0x07 in row B frequency"},
      {escape, "Invalid reply: byte 0x1B in row A frequency"},
  };
  const wxString error = frame->pages().errorLabel->GetLabel();
  for (const auto& [reply, reason] : cases) {
    SCOPED_TRACE(reason);
    sim.clearReceived();
    // Long enough to be seen: then the good reply again.
    sim.scriptRawStatus({reply, reply, reply, reply});
    sim.scriptStatus({running(3)});
    EXPECT_TRUE(statusIs(wxString("Status          : ") + reason));
    EXPECT_TRUE(recordedFailure(frame, reason));
    EXPECT_EQ(frame->pages().channelLabels[0]->GetLabel().Trim(), "A");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "No valid answer");
    EXPECT_TRUE(statusIs("Status          : Running  line 3"));
    EXPECT_EQ(frame->pages().channelLabels[0]->GetLabel(), "A    3000.000        50.0");
    EXPECT_EQ(selected(), "2000");
    EXPECT_TRUE(frame->generator().runGoing());
    EXPECT_FALSE(frame->editor()->IsEditable());
    EXPECT_EQ(frame->pages().errorLabel->GetLabel(), error);
    const std::vector<std::uint8_t> wire = sim.received();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x03), 0);  // no syntax error fetched
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x02), 0);  // nothing stopped
  }
}

// Replies a generator can send, however odd, are shown as sent and never
// stop the run: line 0 (before the program's first line), then a line past
// the program, the unused state bit, and a text with a byte from 0x80 to
// 0x9F (shown escaped). Lines outside the program select nothing. One
// reply inverted whole on the line (its state bits say stopped) ends
// nothing either: the next reply does not confirm the end.
TEST_F(MonitoredRunFaultsTest, OddRepliesAreShownAndEndNothing) {
  startRun();
  sim.clearReceived();
  vornsim::RunStatus unknownBit = running(2);
  unknownBit.flags = 0x80;
  std::vector<std::uint8_t> c1 = vornsim::statusReply(running(3), vornsim::StatusForm::Long);
  vornsim::putText(c1, 24, 12, std::string("3000\x9B\0", 6));
  sim.scriptStatus({running(0), running(0), running(0), running(9), running(9), running(9)});
  EXPECT_TRUE(statusIs("Status          : Running  line 0"));
  EXPECT_EQ(frame->pages().channelLabels[3]->GetLabel(), "D    4.000");
  EXPECT_EQ(selected(), "");
  EXPECT_TRUE(statusIs("Status          : Running  line 9"));
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Running line 9");
  sim.scriptStatus({unknownBit, unknownBit, unknownBit});
  EXPECT_TRUE(statusIs("Status          : Running  line 2"));
  EXPECT_EQ(selected(), "1000");
  sim.scriptRawStatus({c1});
  EXPECT_TRUE(statusIs("Status          : Running  line 3"));
  EXPECT_EQ(frame->pages().channelLabels[0]->GetLabel(), "A    3000\\x9b        50.0");

  // And as the simulator garbles a reply on the line, once.
  const std::vector<std::uint8_t> before = sim.received();
  const std::size_t polls = std::count(before.begin(), before.end(), 0x01);
  sim.addFault(fault(FaultKind::GarbledReply, 0x01));
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::uint8_t> got = sim.received();
    return static_cast<std::size_t>(std::count(got.begin(), got.end(), 0x01)) >= polls + 3;
  }));
  EXPECT_TRUE(statusIs("Status          : Running  line 3"));
  for (const RunSample& sample : frame->monitoredRun()->samples())
    EXPECT_EQ(sample.kind, RunSample::Kind::Reply) << sample.note;
  EXPECT_TRUE(frame->generator().runGoing());
  EXPECT_FALSE(frame->editor()->IsEditable());
  const std::vector<std::uint8_t> wire = sim.received();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x03), 0);  // no syntax error fetched
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x02), 0);  // nothing stopped
}

struct ShortReplyGeneratorTest : MonitoredRunFaultsTest {
  ShortReplyGeneratorTest() : MonitoredRunFaultsTest(17) {}
};

// A generator that announced 62-byte replies (firmware 17) but sends 92:
// each poll reads its 62 bytes, and the 30 left over must not be taken for
// the start of the next reply.
TEST_F(ShortReplyGeneratorTest, LongRepliesAreReadAsTheAnnouncedShortOnes) {
  startRun();
  ASSERT_EQ(frame->generator().poller()->replyLength.load(), 62);
  const auto longReply = [](std::uint16_t line) {
    return vornsim::statusReply(running(line), vornsim::StatusForm::Long);
  };
  sim.scriptRawStatus({longReply(3)});
  EXPECT_TRUE(statusIs("Status          : Running  line 3"))
      << frame->pages().stateLabel->GetLabel();
  // Several polls later, still the same: nothing shifted.
  WaitFor([] { return false; }, std::chrono::milliseconds(1200));
  EXPECT_EQ(frame->pages().stateLabel->GetLabel(), "Status          : Running  line 3");
  EXPECT_EQ(frame->pages().channelLabels[0]->GetLabel(), "A    3000.000        50.0");
  EXPECT_EQ(selected(), "2000");
  // Rows D to F are not part of a 62-byte reply.
  EXPECT_EQ(frame->pages().channelLabels[3]->GetLabel().Trim(), "D");
  EXPECT_TRUE(frame->generator().runGoing());
}

}  // namespace

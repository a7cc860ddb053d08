// The built vornctl against the simulated generator, started as a user
// starts it: the same bytes as the window's commands (the shared table), the
// JSON output, Ctrl-C during a monitored run and during its transfer, a
// generator that goes away and comes back, persistent faults and one garbled
// reply during a run, a program too large, the choice of generator, and the
// exit statuses for no generator, silence, refusal and the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../device/sim_line.h"
#include "../shared/command_wire.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "sim/generator.h"
#include "vornctl_fixture.h"

namespace {

using simline::Bytes;
using vornctltest::Result;
using vornsim::FaultKind;

struct VornctlTest : vornctltest::Fixture<> {
  using Fixture::Fixture;
};

// Each command of the shared table, given to vornctl, puts the bytes on the
// wire that the window's command puts there.
TEST_F(VornctlTest, SameBytesAsTheWindowsCommands) {
  const std::string programFile = file(commandwire::PROGRAM_FILE_NAME, commandwire::PROGRAM_TEXT);
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const auto arguments = commandwire::vornctlArguments(programFile);
  for (const commandwire::Case& c : commandwire::cases()) {
    SCOPED_TRACE(c.command);
    sim.clearReceived();
    const Result result = vornctl(arguments.at(c.command));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(wire(c.expected.size()), c.expected);
  }
}

TEST_F(VornctlTest, ResultsOnStdoutAsTheWindowShowsThem) {
  const Result info = vornctl({"info"});
  EXPECT_EQ(info.out,
            "Model:  Drin\nFirmware Ver: 18\nBIOS Ver:3\nLast error:  0\nFlash errors: 0\n"
            "USB errors: 0\nMagic number: 19051966\nSerial: 1234\nFirmware CRC: beef\n"
            "Firmware size: 123456\nNum files: 0\nFree pages: 2000\n");
  EXPECT_EQ(info.err, "");
  const Result removed = vornctl({"delete-autorun", "--yes"});
  EXPECT_EQ(removed.out, "Autorun deleted ok\n");
  EXPECT_EQ(removed.err, "");

  // Not on a terminal: no progress text and no bar, only the result.
  const Result copied = vornctl({"copy", "--yes", file("a.frq", "1000\n")});
  EXPECT_EQ(copied.out, "Done copying file(s)\n");
  EXPECT_EQ(copied.err, "");
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const Result upgraded = vornctl({"upgrade", "--yes"});
  EXPECT_EQ(upgraded.out.rfind("Firmware upgrade, part#2:\n\n!!!!!! CAUTION: TO COMPLETE", 0), 0u)
      << upgraded.out;
  EXPECT_EQ(upgraded.err, "");
}

// What the maintenance commands made or could not do: results on stdout,
// failures on stderr, and an exit status that is not 0 for any failure.
TEST_F(VornctlTest, MaintenanceCommandsTellWhatTheyDidAndDidNot) {
  putFile(folder / "bin/firmware/vorn.b", "123456789");
  const Result prepared = vornctl({"prepare-firmware"});
  EXPECT_EQ(prepared.exitCode, 0) << prepared.err;
  EXPECT_EQ(prepared.out,
            "Firmware image " + folder / "bin/firmware/vorn.bin" + " made (11 bytes)\n");
  EXPECT_EQ(prepared.err, "");

  // Every byte of the record inverted: its magic number is wrong.
  sim.addFault(simline::fault(FaultKind::GarbledReply, 0x05));
  const Result info = vornctl({"info"});
  EXPECT_EQ(info.exitCode, 4);
  EXPECT_EQ(info.out, "");
  EXPECT_EQ(info.err,
            "Model:  Unknown\nLast error:  65535\n\nNot a valid device information record: its "
            "magic number is e6fae699, not 19051966.\n");

  // A file of comments only is skipped, and nothing is stored under its name.
  const std::string notes = file("notes.frq", "# nothing to run\n");
  sim.clearReceived();
  const Result skipped = vornctl({"copy", "--yes", notes});
  EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_EQ(skipped.out, "Done copying file(s)\n\nSkipped:\n  " + notes + ": only comments\n");
  EXPECT_EQ(skipped.err, "Skipping file with only comments:" + notes + "\n");
  const Bytes sent = wire(16);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x0E), 0);
  EXPECT_TRUE(sim.flashFiles().empty());

  // The generator refuses the program: not stored, and the status says so.
  sim.addFault(simline::fault(FaultKind::Refuse, 0x0D));
  const std::string tone = file("tone.frq", "1000\n");
  const Result refused = vornctl({"copy", "--yes", tone});
  EXPECT_EQ(refused.exitCode, 5);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "Could not copy tone.frq:\nthe generator refused the program\nNot every file was "
            "copied.\n\nNot stored:\n  " +
                tone +
                ": the generator refused the program\n\nThe file system was brought up to "
                "date.\n");

  // An image larger than any generator's firmware: told before anything is
  // read or sent.
  const std::string huge = folder / "huge.bin";
  putFile(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), 200LL << 30), 0);
  sim.clearReceived();
  const Result upgrade = vornctl({"upgrade", "--yes", huge});
  EXPECT_EQ(upgrade.exitCode, 1);
  EXPECT_EQ(upgrade.out, "");
  EXPECT_EQ(upgrade.err, "Cannot send huge.bin\n" + huge +
                             ": too large for a firmware image (214748364800 bytes; at most "
                             "4194306)\n");
  EXPECT_TRUE(sim.received().empty());
}

TEST_F(VornctlTest, JsonGivesTheDecodedFields) {
  const Result info = vornctl({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const nlohmann::json j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["model"], "Drin");
  EXPECT_EQ(j["modelCode"], 2);
  EXPECT_EQ(j["magicNumber"], 0x19051966);
  EXPECT_EQ(j["magicNumberValid"], true);
  EXPECT_EQ(j["firmwareVersion"], 18);
  EXPECT_EQ(j["biosVersion"], 3);
  EXPECT_EQ(j["serial"], 0x1234);
  EXPECT_EQ(j["firmwareCrc"], 0xBEEF);
  EXPECT_EQ(j["firmwareSize"], 123456);
  EXPECT_EQ(j["freePages"], 2000);

  const Result keypad = vornctl({"--json", "keypad"});
  ASSERT_EQ(keypad.exitCode, 0) << keypad.err;
  const nlohmann::json k = nlohmann::json::parse(keypad.out);
  ASSERT_EQ(k["keys"].size(), 16u);
  // The simulator's default keys: signal 500 + 10k, reference 520 + 10k, NDI k, status 1.
  EXPECT_EQ(k["keys"][3], (nlohmann::json{{"key", 3},
                                          {"status", 1},
                                          {"statusHex", "1"},
                                          {"signal", 530},
                                          {"reference", 550},
                                          {"delta", 20},
                                          {"ndi", 3}}));
  EXPECT_EQ(k["error"], 0);

  const Result list = vornctl({"list", "--json"});
  EXPECT_EQ(
      nlohmann::json::parse(list.out),
      (nlohmann::json{{"generators", {"QZ0001"}}, {"chosen", nullptr}, {"opened", "QZ0001"}}));
}

void WaitMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    WaitMs(10);
  }
  return true;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A status line of line 2 of "dwell 100 / 1000", whatever time remains.
bool isFirstLine(const std::string& line) {
  const std::string values = "s   A 1000.000 50.0%";
  return line.rfind("Running  line 2   total 0h1m40s  remaining 0h1m", 0) == 0 &&
         line.size() > values.size() &&
         line.compare(line.size() - values.size(), values.size(), values) == 0;
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST_F(VornctlTest, MonitoredRunPrintsEachChangedStatusUntilTheGeneratorStops) {
  const std::string path = file("two.frq", "dwell 1\n1000\nduty 25\n2000\n");
  const Result result = vornctl({"run", "--json", path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<nlohmann::json> lines = jsonLines(result.out);
  ASSERT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines.front()["state"], "Running");
  EXPECT_EQ(lines.front()["line"], 2);
  EXPECT_EQ(lines.front()["total"], 2);
  // Numbers are numbers: hertz and percent.
  EXPECT_EQ(lines.front()["rows"]["A"], (nlohmann::json{{"frequency", 1000.0}, {"duty", 50.0}}));
  bool sawSecondLine = false;
  for (const nlohmann::json& line : lines) {
    // Each line has its time stamp, UTC to the millisecond.
    ASSERT_TRUE(line["time"].is_string()) << line;
    EXPECT_EQ(line["time"].get<std::string>().size(), 24u) << line;
    EXPECT_EQ(line["time"].get<std::string>().back(), 'Z') << line;
    if (line.value("line", 0) == 4) {
      sawSecondLine = true;
      EXPECT_EQ(line["rows"]["A"]["duty"], 25.0);
      EXPECT_EQ(line["rows"]["A"]["frequency"], 2000.0);
    }
  }
  EXPECT_TRUE(sawSecondLine) << result.out;
  nlohmann::json last = lines.back();
  last.erase("time");
  EXPECT_EQ(last, (nlohmann::json{{"state", "Stopped"},
                                  {"end", "finished"},
                                  {"grs", false},
                                  {"total", nullptr},
                                  {"remaining", nullptr},
                                  {"rows", nlohmann::json::object()}}));
  // No line repeats the one before it (time stamps aside).
  for (std::size_t i = 1; i < lines.size(); ++i) {
    nlohmann::json a = lines[i], b = lines[i - 1];
    a.erase("time");
    b.erase("time");
    EXPECT_NE(a, b);
  }
}

// Ctrl-C, SIGTERM, SIGHUP, or the reader of the status lines going away (a
// pipe into a program that ended): each stops the generator before vornctl ends.
TEST_F(VornctlTest, StoppingARunSendsTheStopSequenceBeforeItEnds) {
  const std::string path = file("long.frq", "dwell 100\n1000\n");
  const std::pair<const char*, std::function<void(vornctltest::Process&)>> ways[] = {
      {"Ctrl-C", [](vornctltest::Process& p) { p.signal(SIGINT); }},
      {"SIGTERM", [](vornctltest::Process& p) { p.signal(SIGTERM); }},
      {"SIGHUP", [](vornctltest::Process& p) { p.signal(SIGHUP); }},
      {"reader gone", [](vornctltest::Process& p) { p.closeOutput(); }},
  };
  for (const auto& [name, stop] : ways) {
    SCOPED_TRACE(name);
    vornctltest::Process run(program, {"run", path}, "", environment());
    ASSERT_TRUE(run.waitForOutput("Running  line 2")) << run.finish().err;
    sim.clearReceived();
    stop(run);
    const Result result = run.finish();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.err, "Stopped by the user.\n");
    // Whatever poll was under way, the last bytes are the stop sequence, and
    // the generator's program stopped.
    const Bytes received = wire(10);
    ASSERT_GE(received.size(), 10u);
    EXPECT_EQ(Bytes(received.end() - 10, received.end()), Bytes(10, 0x02));
    EXPECT_NE(sim.stateFlags() & 0x01, 0);
  }
}

// The form editors jump to, on stderr; nothing on stdout claims the run
// stopped (JSON says what happened).
TEST_F(VornctlTest, SyntaxErrorTellsItsFileLineAndText) {
  const std::string path = file("bad.frq", "dwell 1\n1000\nBOGUS 3\n");
  const Result result = vornctl({"run", path});
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(result.err, path + ":3: syntax error: unknown word 'bogus'\n");
  EXPECT_EQ(result.out, "");
  const Result json = vornctl({"run", "--json", path});
  EXPECT_EQ(json.exitCode, 7);
  const std::vector<nlohmann::json> lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u) << json.out;
  EXPECT_EQ(lines[0]["state"], "Syntax error");
  EXPECT_EQ(lines[0]["line"], 3);
  EXPECT_EQ(lines[0]["message"], "unknown word 'bogus'");
}

// The generator is killed in the middle of a run and started again: the
// failures go to stderr, no stale value to stdout, and when the new
// generator answers (it runs nothing) the run ends with the status that
// says the generator was lost meanwhile.
TEST_F(VornctlTest, GeneratorThatGoesAwayAndComesBack) {
  const std::string path = file("long.frq", "dwell 100\n1000\n");
  vornctltest::Process run(program, {"run", path}, "", environment());
  ASSERT_TRUE(run.waitForOutput("Running  line 2")) << run.finish().err;
  sim.stop();
  WaitMs(1500);
  vornsim::Generator restarted;
  ASSERT_TRUE(restarted.start(devices.path())) << restarted.lastError();
  const Result result = run.finish();
  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_NE(result.err.find("Cannot open device file\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("The generator was lost at "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; what it ran meanwhile is not known.\n"), std::string::npos)
      << result.err;
  const std::vector<std::string> out = lines(result.out);
  ASSERT_GE(out.size(), 2u);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_TRUE(isFirstLine(out[i])) << out[i];
  EXPECT_EQ(out.back(), "Stopped after an outage");
}

// Faults on every poll: vornctl gives up at its bound, counted from the
// last valid answer with the last poll's wait inside it, sends the stop
// where it can, and ends with 4 (no valid answer) or 3 (no generator).
TEST_F(VornctlTest, PersistentFaultsAreGivenUpAfterTheBound) {
  const std::string path = file("long.frq", "dwell 100\n1000\n");
  struct Case {
    const char* name;
    std::function<void(VornctlTest&)> fault;
    int exitCode;
    const char* told;
  };
  const char* const silent =
      "No valid answer from the generator for 2 s: the run is given up.\nThe stop was sent.\n";
  const Case cases[] = {
      {"silence",
       [](VornctlTest& t) { t.sim.addFault(simline::fault(FaultKind::Silence, 0x01, -1)); }, 4,
       silent},
      {"short replies",
       [](VornctlTest& t) { t.sim.addFault(simline::fault(FaultKind::ShortReply, 0x01, -1, 20)); },
       4, silent},
      {"unplugged", [](VornctlTest& t) { t.sim.unplug(); }, 3,
       "No generator found for 2 s: the run is given up.\nThe stop could not be sent (Cannot "
       "open device file).\n"},
      // Last: the generator works off the late replies long after.
      {"slow replies",
       [](VornctlTest& t) {
         t.sim.addFault(simline::fault(FaultKind::SlowReply, 0x01, -1, 0, 1000));
       },
       4, silent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.clearFaults();
    if (!sim.plugged()) {
      ASSERT_TRUE(sim.replug());
    }
    vornctltest::Process run(program, {"run", "--timeout", "2", path}, "", environment());
    ASSERT_TRUE(run.waitForOutput("Running  line 2")) << run.finish().err;
    c.fault(*this);
    const auto start = std::chrono::steady_clock::now();
    const Result result = run.finish();
    const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // The last answer came at most a poll before the fault.
    EXPECT_GE(took, 2000 - 300);
    EXPECT_LT(took, 2000 + timebound::ms(300));
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    // Only statuses from before the fault; never a value after it.
    for (const std::string& line : lines(result.out)) EXPECT_TRUE(isFirstLine(line)) << line;
    if (c.told == silent && std::string(c.name) != "slow replies") {
      sim.clearFaults();
      EXPECT_TRUE(WaitFor([&] { return !sim.programRunning(); }));
    }
  }
}

// One garbled reply (every byte inverted: its state bits say stopped and
// syntax error) ends nothing: the next reply does not confirm the end, and
// the run goes on to its end.
TEST_F(VornctlTest, OneGarbledReplyIsPolledAgain) {
  const std::string path = file("short.frq", "dwell 1.5\n1000\n");
  vornctltest::Process run(program, {"run", path}, "", environment());
  ASSERT_TRUE(run.waitForOutput("Running  line 2")) << run.finish().err;
  sim.addFault(simline::fault(FaultKind::GarbledReply, 0x01));
  const Result result = run.finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.find("yntax"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(result.out.size() - 8), "Stopped\n") << result.out;
}

// A bound shorter than the poll period: the generator is not asked in
// between, so only a poll it leaves unanswered can make the run given up.
TEST_F(VornctlTest, BoundShorterThanAPollGivesUpNoAnsweringGenerator) {
  const std::string path = file("short.frq", "dwell 0.8\n1000\n");
  const Result result = vornctl({"run", "--timeout", "0.1", path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.substr(result.out.size() - 8), "Stopped\n") << result.out;
}

std::size_t stopSequences(const Bytes& bytes) {
  const Bytes stop(10, 0x02);
  std::size_t found = 0;
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), stop.begin(), stop.end())) != bytes.end(); it += 10)
    ++found;
  return found;
}

// Replies a generator can send, however odd, are watched as the window
// watches them: never given up or stopped, also when they last longer than
// the bound. A line outside the program, the unused state bit, one
// "stopped" reply amid running ones (not confirmed by the next), and a
// syntax error on a line the program does not have (fetched and told).
TEST_F(VornctlTest, OddRepliesAreWatchedNotGivenUp) {
  const std::string path = file("four.frq", "dwell 100\n1000\n2000\n3000\n");
  const auto running = [](std::uint16_t line, std::uint8_t flags = 0) {
    vornsim::RunStatus r;
    r.totalTime = 100;
    r.remainingTime = 50;
    r.line = line;
    r.flags = flags;
    r.a = {true, 1000.0, 50.0};
    return r;
  };
  const auto times = [](const vornsim::RunStatus& r, std::size_t n) {
    return std::vector<vornsim::RunStatus>(n, r);
  };
  const auto then = [](std::vector<vornsim::RunStatus> first,
                       const std::vector<vornsim::RunStatus>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  vornsim::RunStatus stopped = running(3, 0x01);
  stopped.a = {};
  struct Case {
    const char* name;
    std::vector<vornsim::RunStatus> script;  // some 250 ms a reply
    int exitCode;
    std::vector<std::string> printed;  // lines of stdout, in order, each only once
    std::string err;
  };
  const Case cases[] = {
      {"line 0 for longer than the bound",
       then(times(running(0), 14), {running(2), stopped}),
       0,
       {"Running  line 0", "Running  line 2", "Stopped (not by Vorn)"},
       ""},
      {"the unused state bit for longer than the bound",
       then(times(running(2, 0x80), 14), {stopped}),
       0,
       {"Running  line 2", "Stopped (not by Vorn)"},
       ""},
      {"one stopped reply amid running ones",
       then(times(running(2), 3), {stopped, running(3), running(3), stopped}),
       0,
       {"Running  line 2", "Running  line 3", "Stopped (not by Vorn)"},
       ""},
      {"a syntax error past the program",
       {running(2), running(2), running(9, 0x03)},
       7,
       {"Running  line 2"},
       path + ":9: syntax error: bad word\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.clearStatusScript();
    sim.setSyntaxErrorText("bad word");
    sim.scriptStatus(c.script);
    sim.clearReceived();
    const Result result = vornctl({"run", "--timeout", "2", path});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> printed;
    for (const std::string& line : lines(result.out)) printed.push_back(line.substr(0, 15));
    std::vector<std::string> expected;
    for (const std::string& line : c.printed) expected.push_back(line.substr(0, 15));
    EXPECT_EQ(printed, expected) << result.out;
    EXPECT_EQ(stopSequences(sim.received()), 0u);
  }
}

// A line at the real rate, so that a program takes a while to send.
struct PacedLineTest : VornctlTest {
  PacedLineTest() : VornctlTest(paced()) {}
  static vornsim::Config paced() {
    vornsim::Config config;
    config.pacedLine = true;
    return config;
  }
};

// Ctrl-C while the program is sent: it acts once the block is through, and
// the program is never started.
TEST_F(PacedLineTest, CtrlCDuringTheTransferKeepsTheProgramFromStarting) {
  std::string text = "dwell 100\n";
  for (int i = 0; i < 10000; ++i) text += "1000\n";  // 50 kB: some 2 s on the line
  const std::string path = file("big.frq", text);
  vornctltest::Process run(program, {"run", path}, "", environment());
  ASSERT_TRUE(sim.waitReceived(5000, 10000));
  run.signal(SIGINT);
  const Result result = run.finish();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.err, "Stopped by the user: the program was sent, not started.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(sim.lastProgramBlockPayload().size(), text.size() + 1);
  const Bytes received = wire(text.size());
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back(), 0x00);  // the block's last byte: no start byte after it
  EXPECT_FALSE(sim.programRunning());
}

TEST_F(VornctlTest, ProgramTooLargeIsRefusedBeforeItIsRead) {
  const std::string path = folder / "huge.frq";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);  // 3 GB, sparse
  ::close(fd);
  const auto start = std::chrono::steady_clock::now();
  const Result result = vornctl({"run", path});
  EXPECT_LT(std::chrono::steady_clock::now() - start, timebound::upTo(std::chrono::seconds(2)));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, path +
                            ": The program is too large to send: 3221225472 bytes, and at most "
                            "67108864 (64 MB) can be sent. Nothing was sent.\n");
  EXPECT_TRUE(sim.received().empty());
}

// Copy takes what Run takes: a larger file is named with the bound, before it
// is read and before the generator is reached.
TEST_F(VornctlTest, CopyRefusesAFileOverTheProgramBound) {
  const std::string small = file("small.frq", "1000\n");
  const std::string path = folder / "big.frq";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (64LL << 20) + 1), 0);  // sparse
  ::close(fd);
  const Result result = vornctl({"copy", "--yes", small, path});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "big.frq is too large to copy: 67108865 bytes, and at most 67108864 (64 MB) can be "
            "copied.\nNothing was copied.\n");
  EXPECT_TRUE(sim.received().empty());
  EXPECT_TRUE(sim.flashFiles().empty());
}

struct ExitCase {
  const char* name;
  std::function<void(VornctlTest&)> setUp;
  std::vector<std::string> args;
  int exitCode;
  const char* err;
  bool wireEmpty;  // nothing at all reached the generator
};

TEST_F(VornctlTest, ExitStatusTellsHowTheCommandEnded) {
  const ExitCase cases[] = {
      {"serial not attached",
       nullptr,
       {"--serial", "QZ9999", "info"},
       3,
       nullptr,  // the message and where it looked: vornctl_output_test
       true},
      {"silence",
       [](VornctlTest& t) { t.sim.addFault(simline::fault(FaultKind::Silence, 0x08, -1)); },
       {"delete-autorun", "--yes"},
       4,
       "Device does not respond\n",
       false},
      {"refusal",
       [](VornctlTest& t) { t.sim.addFault(simline::fault(FaultKind::Refuse, 0x0C)); },
       {"delete-autorun", "--yes"},
       5,
       "Error deleting autorun\n",
       false},
      {"not confirmed without a terminal", nullptr, {"delete-autorun"}, 6, nullptr, true},
      {"missing program file", nullptr, {"run", "/nonexistent/x.frq"}, 1, nullptr, true},
      {"wrong command line", nullptr, {"frobnicate"}, 2, nullptr, true},
      // Last: the generator stays unplugged.
      {"no generator", [](VornctlTest& t) { t.sim.unplug(); }, {"info"}, 3, nullptr, true},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim.clearReceived();
    sim.clearFaults();
    if (c.setUp) c.setUp(*this);
    const Result result = vornctl(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.err) {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(result.out, "");
    if (c.wireEmpty) {
      EXPECT_TRUE(sim.received().empty());
    }
  }
}

TEST_F(VornctlTest, SettingsChooseAmongSeveralGeneratorsAndSerialOverrides) {
  vornsim::Config secondConfig;
  secondConfig.serial = "QZ0002";
  vornsim::Generator second(secondConfig);
  ASSERT_TRUE(second.start(devices.path())) << second.lastError();
  putFile(folder / "bin/vorn.cfg", "usbserial=QZ0002\n");

  const Result list = vornctl({"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("QZ0001\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("QZ0002  (chosen in the settings)\n"), std::string::npos) << list.out;

  EXPECT_EQ(vornctl({"info"}).exitCode, 0);
  EXPECT_FALSE(second.received().empty());
  EXPECT_TRUE(sim.received().empty());

  second.clearReceived();
  EXPECT_EQ(vornctl({"--serial", "QZ0001", "info"}).exitCode, 0);
  EXPECT_TRUE(second.received().empty());
  EXPECT_FALSE(sim.received().empty());
}

// A --serial names one generator exactly: one too long to be held whole is
// never cut into another generator's serial number, or replaced by the first
// one found.
TEST_F(VornctlTest, SerialTooLongToHoldChoosesNoGenerator) {
  vornsim::Config longConfig;
  longConfig.serial = "QZ" + std::string(38, '4');
  vornsim::Generator longOne(longConfig);
  ASSERT_TRUE(longOne.start(devices.path())) << longOne.lastError();
  ASSERT_NE(vornctl({"list"}).out.find(longConfig.serial + "\n"), std::string::npos);

  const Result result = vornctl({"--serial", longConfig.serial, "info"});
  EXPECT_EQ(result.exitCode, 3);
  // The reason first, then where vornctl looked and the ways out.
  EXPECT_EQ(
      result.err.rfind("No generator can be chosen by the serial number " + longConfig.serial +
                           ": it must be letters and digits only, at most 31 of them.\n",
                       0),
      0u)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(sim.received().empty());
  EXPECT_TRUE(longOne.received().empty());
}

// One program per generator: while a monitored run of one vornctl holds the
// generator, a second vornctl sends it nothing, says who has it and ends
// with the status of no generator; the run goes on as if nothing happened.
TEST_F(VornctlTest, ASecondVornctlLeavesTheRunningOneAlone) {
  const std::string path = file("long.frq", "dwell 100\n1000\n");
  vornctltest::Process run(program, {"run", path}, "", environment());
  ASSERT_TRUE(run.waitForOutput("Running  line 2")) << run.finish().err;
  const std::string inUse = "The generator is in use by another program (vornctl, process " +
                            std::to_string(run.pid()) + ")\n";
  sim.clearReceived();
  // Several tries, so that some land between two polls of the run.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"info"}, {"stop"}, {"keypad"}, {"info"}, {"stop"}, {"run", path}}) {
    SCOPED_TRACE(args.front());
    const Result second = vornctl(args);
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_EQ(second.err, inUse);
    EXPECT_EQ(second.out, "");
  }
  // Only the run's own polls reached the generator: its wake-up and poll bytes.
  for (const unsigned char byte : sim.received())
    EXPECT_TRUE(byte == 0x01 || byte == 0x00 || (byte >= 0x15 && byte <= 0x18)) << int(byte);
  EXPECT_TRUE(sim.programRunning());

  run.signal(SIGINT);
  EXPECT_EQ(run.finish().exitCode, 130);
  // The run has let go.
  EXPECT_EQ(vornctl({"info"}).exitCode, 0);
}

TEST_F(VornctlTest, SimulateBringsItsOwnGeneratorAndTakesItAway) {
  const Result result = vornctl({"--simulate", "info"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out.rfind("Model:  Drin\n", 0), 0u) << result.out;
  EXPECT_TRUE(sim.received().empty());
  // Its folder (in TMPDIR) is gone again.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("vornctl-sim-", 0), std::string::npos);
}

// Each way a command ends is told in a line a person reads: what it did, or
// what was wrong with the command line or the named device.
TEST_F(VornctlTest, WhatItDidOrWhatWasWrongIsTold) {
  const std::string path = file("tone.frq", "dwell 60\n1000\n");
  const std::string subcommands =
      "the subcommands are list, info, keypad, stop, run, copy, delete-autorun, "
      "prepare-firmware, upgrade, paths.";
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;
  } cases[] = {
      {"run on its own",
       {"run", "--stand-alone", path},
       0,
       "Program " + path + " sent: the generator runs it on its own (vornctl stop ends it)\n",
       ""},
      {"stop", {"stop"}, 0, "Stop sent: the generator runs no program now\n", ""},
      {"a wrong subcommand",
       {"frobnicate"},
       2,
       "",
       "Unknown subcommand 'frobnicate'; " + subcommands +
           "\nRun with --help for more information.\n"},
      {"a wrong subcommand after an option",
       {"--serial", "QZ1", "frobnicate", "x"},
       2,
       "",
       "Unknown subcommand 'frobnicate'; " + subcommands +
           "\nRun with --help for more information.\n"},
      {"no time-out",
       {"run", "--timeout", "0", path},
       2,
       "",
       "--timeout: takes a number of seconds above 0, not 0\nRun with --help for more "
       "information.\n"},
      {"a time-out that is no number",
       {"run", "--timeout", "abc", path},
       2,
       "",
       "--timeout: takes a number of seconds, not 'abc'\nRun with --help for more information.\n"},
      {"a port that is no serial device",
       {"--port", "/dev/null", "info"},
       3,
       "",
       "Cannot open USB\n/dev/null: not a serial device (no terminal line)\n"},
      {"a port that is a folder",
       {"--port", folder.path(), "stop"},
       3,
       "",
       "Cannot open USB\n" + folder.path() + ": not a serial device (a folder)\n"},
      {"a port that is a plain file",
       {"--port", path, "info"},
       3,
       "",
       "Cannot open USB\n" + path + ": not a serial device (no character device)\n"},
      {"a port that is not there",
       {"--port", folder / "gone", "info"},
       3,
       "",
       "Cannot open device file\n" + folder / "gone" + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = vornctl(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_FALSE(sim.programRunning());
  // With --json the result is JSON too.
  const Result stopped = vornctl({"--json", "stop"});
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_EQ(stopped.out, "{\"result\":\"Stop sent: the generator runs no program now\"}\n");
}

}  // namespace

// vornctl with --port against the simulated generator behind a real ser2net
// on loopback, once with an RFC 2217 accepter and once with a raw TCP one:
// every command puts the same bytes on the generator's line as through its
// own node (the shared table), a monitored run goes to its end, a 512 KB
// firmware image arrives whole, and a server that refuses, a name that does
// not resolve and a wrong address each end as they should; a server that
// floods or trickles ends each command within its bound, and a stop signal
// ends a run's wait on it at once. Then vornctl against the simulated
// generator's own network port.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "../device/sim_line.h"
#include "../shared/command_wire.h"
#include "../shared/hostile_server.h"
#include "../shared/ser2net_server.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "sim/generator.h"
#include "vornctl_fixture.h"

namespace {

using simline::Bytes;
using vornctltest::Result;

vornsim::Config generatorConfig() {
  vornsim::Config config;
  config.serialWord = 0xFFFF;  // 0xFF in a reply: doubled by an RFC 2217 server
  return config;
}

struct VornctlNetworkTest : vornctltest::Fixture<::testing::TestWithParam<ser2nettest::Mode>> {
  VornctlNetworkTest() : Fixture(generatorConfig()) {}

  void SetUp() override {
    if (!ser2nettest::installed()) GTEST_SKIP() << "ser2net is not installed (scripts/deps)";
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    server = std::make_unique<ser2nettest::Server>(sim.linkPath(), GetParam(), folder.path());
    ASSERT_TRUE(server->start()) << server->log();
  }

  Result vornctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", server->address()});
    // No device folder: only the server leads to the generator.
    return vornctltest::run(
        program, args, "",
        {"HOME=" + folder.path(), "TMPDIR=" + folder.path(), "VORN_DEVICE_DIR=" + folder.path()});
  }

  std::unique_ptr<ser2nettest::Server> server;
};

TEST_P(VornctlNetworkTest, SameBytesAsThroughTheNode) {
  const std::string programFile = file(commandwire::PROGRAM_FILE_NAME, commandwire::PROGRAM_TEXT);
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const auto arguments = commandwire::vornctlArguments(programFile);
  for (const commandwire::Case& c : commandwire::cases()) {
    SCOPED_TRACE(c.command);
    sim.clearReceived();
    const Result result = vornctl(arguments.at(c.command));
    EXPECT_EQ(result.exitCode, 0) << result.err << server->log();
    EXPECT_EQ(wire(c.expected.size()), c.expected) << result.err << server->log();
  }
  // The reply's 0xFF bytes arrive as they were sent.
  const Result info = vornctl({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(nlohmann::json::parse(info.out)["serial"], 0xFFFF);
}

TEST_P(VornctlNetworkTest, MonitoredRunGoesToItsEnd) {
  const std::string path = file("two.frq", "dwell 1\n1000\nduty 25\n2000\n");
  const Result result = vornctl({"run", path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("Stopped"), std::string::npos) << result.out;
  // The run's bytes, then its polls on the connection it holds: one
  // wake-up for the poller's open, then the poll byte only.
  const std::string sent = "dwell 1\n1000\nduty 25\n2000\n";
  Bytes payload(sent.begin(), sent.end());
  payload.push_back(0);
  const Bytes start = commandwire::join({simline::WAKE_UP,
                                         Bytes(7, 0x02),
                                         {0x08, 0x05, 0x08},
                                         commandwire::frame(0x0D, payload),
                                         {0x0B},
                                         simline::WAKE_UP});
  const Bytes got = sim.received();
  ASSERT_GT(got.size(), start.size());
  EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(start.size())), start);
  const Bytes polls(got.begin() + static_cast<long>(start.size()), got.end());
  EXPECT_GE(polls.size(), 4u);
  EXPECT_EQ(polls, Bytes(polls.size(), 0x01));
}

TEST_P(VornctlNetworkTest, AHalfMegabyteImageArrivesWhole) {
  std::string body(512 * 1024, '\0');
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  const Bytes bodyBytes(body.begin(), body.end());
  const std::uint16_t crc = vornsim::crc16Xmodem(bodyBytes);
  putFile(folder / "big.bin",
          std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)} + body);
  sim.clearReceived();
  const Result result = vornctl({"upgrade", "--yes", folder / "big.bin"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(sim.lastFirmwareBody(), bodyBytes);
  const Bytes expected = commandwire::join(
      {simline::WAKE_UP, Bytes(10, 0x02), {0x08}, commandwire::frame(0x55, bodyBytes)});
  EXPECT_TRUE(wire(expected.size()) == expected);
}

INSTANTIATE_TEST_SUITE_P(Ser2net, VornctlNetworkTest,
                         ::testing::Values(ser2nettest::Mode::Rfc2217, ser2nettest::Mode::Raw),
                         [](const ::testing::TestParamInfo<ser2nettest::Mode>& mode) {
                           return mode.param == ser2nettest::Mode::Rfc2217 ? "Rfc2217" : "Raw";
                         });

// vornctl against the simulated generator's own network port, with no
// serial port server in between (as on a computer without a pseudo-terminal):
// the device information over RFC 2217, with the same bytes as through a node.
struct VornctlSimPortTest : vornctltest::Fixture<> {
  VornctlSimPortTest() : Fixture(generatorConfig()) {}

  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(served.startNetwork(vornsim::NetMode::Rfc2217, 0)) << served.lastError();
  }

  vornsim::Generator served{generatorConfig()};
};

TEST_F(VornctlSimPortTest, ReadsTheDeviceInformation) {
  const Result result = vornctltest::run(
      program, {"--port", served.address(), "info", "--json"}, "",
      {"HOME=" + folder.path(), "TMPDIR=" + folder.path(), "VORN_DEVICE_DIR=" + folder.path()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out)["serial"], 0xFFFF);
  const auto& cases = commandwire::cases();
  const auto info = std::find_if(cases.begin(), cases.end(), [](const commandwire::Case& c) {
    return std::string(c.command) == "info";
  });
  ASSERT_NE(info, cases.end());
  served.waitIdle(60, 2000);
  EXPECT_EQ(served.received(), info->expected);
  EXPECT_TRUE(sim.received().empty());  // the generator on the node was not asked
}

struct VornctlAddressTest : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_symlink(VORNCTL_PATH, program);
  }
  Result vornctl(const std::vector<std::string>& args) {
    return vornctltest::run(program, args, "",
                            {"HOME=" + folder.path(), "VORN_DEVICE_DIR=" + folder.path()});
  }
  TempFolder folder;
  const std::string program = folder / "bin/vornctl";
};

TEST_F(VornctlAddressTest, NoConnectionSaysWhyWithTheExitStatusOfNoGenerator) {
  const std::string refused = "rfc2217://127.0.0.1:" + std::to_string(ser2nettest::freePort());
  const Result info = vornctl({"info", "--port", refused});
  EXPECT_EQ(info.exitCode, 3);
  EXPECT_EQ(info.out, "");
  EXPECT_EQ(info.err, "Cannot open device file\n" + refused +
                          ": the connection was refused (nothing listens at that port)\n");

  const auto start = std::chrono::steady_clock::now();
  const Result unknown = vornctl({"--port", "tcp://generator.invalid:2000", "stop"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, timebound::upTo(std::chrono::seconds(5)));
  EXPECT_EQ(unknown.exitCode, 3);
  EXPECT_EQ(unknown.err.rfind("Cannot open device file\ntcp://generator.invalid:2000: the name "
                              "generator.invalid d",
                              0),
            0u)
      << unknown.err;

  // The settings' address is the generator when no option names one.
  putFile(folder / "bin/vorn.cfg", "address=" + refused + "\n");
  const Result keypad = vornctl({"keypad"});
  EXPECT_EQ(keypad.exitCode, 3);
  EXPECT_NE(keypad.err.find(refused + ": the connection was refused"), std::string::npos)
      << keypad.err;
  const Result list = vornctl({"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, refused + "  (chosen in the settings)\n");
}

TEST_F(VornctlAddressTest, AWrongAddressIsAWrongCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"info", "--port", "rfc2217://lab-pc"}, "the port is missing"},
      {{"info", "--port", "ssh://lab-pc:22"}, "must begin with rfc2217:// or tcp://"},
      {{"info", "--port", "tcp://lab-pc:2000", "--serial", "QZ0001"}, "excludes"},
      {{"info", "--port", "tcp://lab-pc:2000", "--simulate"}, "excludes"},
  };
  for (const Case& c : cases) {
    const Result result = vornctl(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

using hostiletest::Mode;

long msSince(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count());
}

// What a command ends with against a server that misbehaves: its text, its
// exit status and its time, measured from outside as the user sees them.
TEST_F(VornctlAddressTest, AMisbehavingServerEndsEachCommandWithinItsBound) {
  putFile(folder / "two.frq", "dwell 1\n1000\nduty 25\n2000\n");
  struct Case {
    Mode mode;
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {Mode::IacFlood, {"info"}, "the server sent more than 64 KB without setting the line"},
      {Mode::IacFlood, {"run", folder / "two.frq"}, "Cannot open"},
      {Mode::EndlessSubnegotiation, {"info"}, "a telnet subnegotiation without end"},
      {Mode::Garbage, {"run", folder / "two.frq"}, "Cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hostiletest::modeName(c.mode) + (" " + c.args.front()));
    const hostiletest::Server server(c.mode);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", server.address()});
    const auto start = std::chrono::steady_clock::now();
    const Result result = vornctl(args);
    EXPECT_LT(msSince(start), timebound::ms(3000));
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

// A stop signal while a run waits for a server that sets no line, or for a
// generator that does not answer on a raw port, ends the run at once (the
// wait and the attempts after it), with the status of a stop by the user.
TEST_F(VornctlAddressTest, AStopSignalEndsARunsWaitOnTheServer) {
  putFile(folder / "two.frq", "dwell 1\n1000\nduty 25\n2000\n");
  struct Case {
    const char* scheme;
    Mode mode;
    int signal;
  };
  const Case cases[] = {
      {"rfc2217", Mode::Slow, SIGINT},
      {"rfc2217", Mode::Silence, SIGTERM},
      {"tcp", Mode::Silence, SIGINT},
      {"tcp", Mode::IacFlood, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + hostiletest::modeName(c.mode) + " " +
                 std::to_string(c.signal));
    const hostiletest::Server server(c.mode);
    vornctltest::Process run(program,
                             {"run", folder / "two.frq", "--port", server.address(c.scheme)}, "",
                             {"HOME=" + folder.path(), "VORN_DEVICE_DIR=" + folder.path()});
    // Well inside the line set-up's bound of 3 s, or the exchange's attempts.
    const auto connected = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (server.clients() == 0 && std::chrono::steady_clock::now() < connected)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.clients(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    run.signal(c.signal);
    const Result result = run.finish(10000);
    EXPECT_LT(msSince(start), timebound::ms(500));
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find("Stopped by the user: the program was not started."),
              std::string::npos)
        << result.err;
  }
}

}  // namespace

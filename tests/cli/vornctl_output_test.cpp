// vornctl's output as scripts take it: results alone on standard output,
// messages on standard error (JSON lines with --json, ending with the exit
// status), any byte from outside in JSON, where it looked for a generator
// and the ways out, list's statuses, Ctrl-C during an upgrade, and the
// toolkit kept quiet.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "../device/sim_line.h"
#include "../shared/command_wire.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "sim/generator.h"
#include "vornctl_fixture.h"

namespace {

using vornctltest::Result;
using vornsim::FaultKind;

using OutputTest = vornctltest::Fixture<>;

// Every line of text as JSON; a line that is not JSON fails the test.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    lines.push_back(std::move(j));
  }
  return lines;
}

const std::string Y_DIAERESIS = "\xc3\xbf";  // the byte 0xFF read as Latin-1

// A byte that is not UTF-8, in a device node's name, a generator's reply or a
// file name, comes out as its Latin-1 character: the output stays JSON and the
// command ends as it would have (a started program is stopped as always).
TEST_F(OutputTest, JsonTakesAnyByteFromOutside) {
  devices.link(
      "tty.usbserial-QZ\xff\xfe"
      "77",
      sim.linkPath());
  const Result list = vornctl({"list", "--json"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  const nlohmann::json listed = nlohmann::json::parse(list.out, nullptr, false);
  ASSERT_FALSE(listed.is_discarded()) << list.out;
  // (A scan that leaves such a name out is as good.)
  for (const nlohmann::json& serial : listed["generators"]) {
    if (serial != "QZ0001") {
      EXPECT_EQ(serial, "QZ" + Y_DIAERESIS +
                            "\xc3\xbe"
                            "77");
    }
  }
  devices.remove(
      "tty.usbserial-QZ\xff\xfe"
      "77");

  sim.setSyntaxErrorText("unknown word '\xff\xe9'");
  const Result run = vornctl({"run", "--json", file("bad.frq", "dwell 1\n1000\nBOGUS 3\n")});
  EXPECT_EQ(run.exitCode, 7) << run.err;
  jsonLines(run.out);
  EXPECT_NE(run.out.find(Y_DIAERESIS + "\xc3\xa9"), std::string::npos) << run.out;

  const Result copy = vornctl({"copy", "--json", "--yes", folder / "gone\xff.frq"});
  EXPECT_EQ(copy.exitCode, 1);
  const std::vector<nlohmann::json> told = jsonLines(copy.err);
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told.back()["error"].get<std::string>().find("gone" + Y_DIAERESIS), std::string::npos)
      << copy.err;
}

// A generator's description holding terminal controls (a title, a clear
// screen, a carriage return and backspaces that overwrite, the one-byte
// control sequence introducer) reaches the terminal escaped, on one line.
TEST_F(OutputTest, GeneratorTextsReachTheTerminalEscaped) {
  sim.setSyntaxErrorText(
      "unknown \x1b]0;owned\x07 word\x1b[2J\roverwritten\b\b\x9b"
      "31m");
  const std::string bad = file("bad.frq", "dwell 1\n1000\nBOGUS 3\n");
  const Result run = vornctl({"run", bad});
  EXPECT_EQ(run.exitCode, 7) << run.err;
  EXPECT_EQ(run.err, bad +
                         ":3: syntax error: unknown \\x1b]0;owned\\x07 word\\x1b[2J"
                         "\\x0doverwritten\\x08\\x08\\x9b31m\n");
  for (const char* raw : {"\x1b", "\x07", "\r", "\b", "\x9b", "\xc2\x9b"})
    EXPECT_EQ((run.out + run.err).find(raw), std::string::npos) << testing::PrintToString(raw);

  // In JSON the file name's byte 0xFF and the generator's are each one "ÿ".
  sim.setSyntaxErrorText("unknown word '\xff'");
  const std::string named = file("bad\xff.frq", "dwell 1\n1000\nBOGUS 3\n");
  const Result json = vornctl({"run", "--json", named});
  EXPECT_EQ(json.exitCode, 7) << json.err;
  const std::vector<nlohmann::json> told = jsonLines(json.err);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front()["message"], folder.path() + "/bad" + Y_DIAERESIS +
                                         ".frq:3: syntax error: unknown word '" + Y_DIAERESIS + "'")
      << json.err;
}

// list names only what a command would open (a terminal, or a link to one),
// one line each, its name escaped: never a regular file, a folder, a named
// pipe or a dangling link named like a generator's node.
TEST_F(OutputTest, ListNamesOnlyWhatWouldBeOpened) {
  const std::string at = devices.path() + "/tty.usbserial-";
  putFile(at + "QZFILE", "not a generator");
  putFile(at + "QZ\nQZ9999", "a name that would forge a line");
  std::filesystem::create_directory(at + "QZFOLDER");
  ASSERT_EQ(::mkfifo((at + "QZPIPE").c_str(), 0600), 0);
  devices.link("tty.usbserial-QZGONE", devices.path() + "/nothing-here");
  devices.link("tty.usbserial-QZ77\x1b]0;x\x07\nQZ88", sim.linkPath());
  const Result list = vornctl({"list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.err, "");
  std::multiset<std::string> lines;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  EXPECT_EQ(lines, (std::multiset<std::string>{"QZ0001", "QZ77\\x1b]0;x\\x07\\x0aQZ88"}))
      << list.out;

  const Result json = vornctl({"list", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json generators = nlohmann::json::parse(json.out)["generators"];
  EXPECT_EQ(std::multiset<std::string>(generators.begin(), generators.end()),
            (std::multiset<std::string>{"QZ0001", "QZ77\x1b]0;x\x07\nQZ88"}))
      << json.out;
}

// Without a generator a command says where it looked and how to get one;
// list gives the empty list and succeeds, unless --serial asked for one.
TEST_F(OutputTest, NoGeneratorNamesWhereItLookedAndTheWaysOut) {
  sim.unplug();
  const Result info = vornctl({"info"});
  EXPECT_EQ(info.exitCode, 3);
  EXPECT_EQ(info.out, "");
  EXPECT_EQ(info.err.rfind("Cannot open device file\nNo generator was found in " + devices.path() +
                               " (the folder VORN_DEVICE_DIR names).\n",
                           0),
            0u)
      << info.err;
  for (const char* wayOut : {"udev rule", "--serial SERIAL", "--simulate"})
    EXPECT_NE(info.err.find(wayOut), std::string::npos) << wayOut;

  const Result list = vornctl({"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err.rfind("No generator was found in " + devices.path(), 0), 0u) << list.err;
  const Result listJson = vornctl({"list", "--json"});
  EXPECT_EQ(listJson.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(listJson.out)["generators"], nlohmann::json::array());

  const Result asked = vornctl({"--serial", "QZ9999", "list"});
  EXPECT_EQ(asked.exitCode, 3);
  EXPECT_EQ(asked.out, "");
  EXPECT_EQ(asked.err.rfind("No generator with the serial number QZ9999 is attached.\n"
                            "No generator was found in ",
                            0),
            0u)
      << asked.err;
}

TEST_F(OutputTest, ListPutsOnlyGeneratorsOnStandardOutput) {
  putFile(folder / "bin/vorn.cfg", "usbSerial=QZ7777\n");
  const Result settings = vornctl({"list"});
  EXPECT_EQ(settings.exitCode, 0);
  EXPECT_EQ(settings.out, "QZ0001\n");
  EXPECT_EQ(settings.err,
            "The settings choose the generator QZ7777, which is not attached; commands use "
            "QZ0001.\n");

  const Result chosen = vornctl({"--serial", "QZ0001", "list"});
  EXPECT_EQ(chosen.exitCode, 0);
  EXPECT_EQ(chosen.out, "QZ0001  (chosen by --serial)\n");
  EXPECT_EQ(chosen.err, "");

  const Result missing = vornctl({"--serial", "QZ7777", "list"});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.out, "QZ0001\n");
  EXPECT_EQ(missing.err.rfind("No generator with the serial number QZ7777 is attached.\n"
                              "Looked in " +
                                  devices.path() +
                                  " (the folder VORN_DEVICE_DIR names); attached: QZ0001.\n",
                              0),
            0u)
      << missing.err;
}

// With --json standard error carries JSON lines only, the last one the
// error with the exit status; standard output only the result.
TEST_F(OutputTest, JsonErrorsOnStandardErrorWithTheExitStatus) {
  struct Case {
    const char* name;
    std::function<void(OutputTest&)> setUp;
    std::vector<std::string> args;
    int exitCode;
    const char* error;  // how the error begins
  };
  const Case cases[] = {
      {"silence",
       [](OutputTest& t) { t.sim.addFault(simline::fault(FaultKind::Silence, 0x08, -1)); },
       {"delete-autorun", "--json", "--yes"},
       4,
       "Device does not respond"},
      {"not confirmed",
       nullptr,
       {"delete-autorun", "--json"},
       6,
       "Not confirmed: no terminal to ask (give --yes to go on)."},
      {"wrong command line", nullptr, {"--json", "info", "--serial", "a b"}, 2, "--serial: "},
      {"no generator",
       [](OutputTest& t) { t.sim.unplug(); },
       {"--json", "info"},
       3,
       "No generator was found in "},
      {"run without its file",
       nullptr,
       {"--json", "run", "/nonexistent/two.frq"},
       1,
       "Could not open the file /nonexistent/two.frq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.clearFaults();
    if (c.setUp) c.setUp(*this);
    const Result result = vornctl(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, "");
    const std::vector<nlohmann::json> lines = jsonLines(result.err);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].contains("message"));
    EXPECT_EQ(lines.back()["exitStatus"], c.exitCode);
    EXPECT_EQ(lines.back()["error"].get<std::string>().rfind(c.error, 0), 0u) << result.err;
  }
}

TEST_F(OutputTest, JsonResultsOnStandardOutput) {
  const Result removed = vornctl({"delete-autorun", "--json", "--yes"});
  EXPECT_EQ(removed.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(removed.out), (nlohmann::json{{"result", "Autorun deleted ok"}}));
  EXPECT_EQ(removed.err, "");

  const Result info = vornctl({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const nlohmann::json j = nlohmann::json::parse(info.out);
  // Numbers as numbers, and beside them the hexadecimal texts the window shows.
  EXPECT_EQ(j["serial"], 0x1234);
  EXPECT_EQ(j["serialHex"], "1234");
  EXPECT_EQ(j["magicNumber"], 0x19051966);
  EXPECT_EQ(j["magicNumberHex"], "19051966");
  EXPECT_EQ(j["firmwareCrc"], 0xBEEF);
  EXPECT_EQ(j["firmwareCrcHex"], "beef");
  const nlohmann::json keypad = nlohmann::json::parse(vornctl({"keypad", "--json"}).out);
  EXPECT_EQ(keypad["errorHex"], "0");
  EXPECT_EQ(keypad["keys"][3]["statusHex"], "1");

  const nlohmann::json paths = nlohmann::json::parse(vornctl({"paths", "--json"}).out);
  EXPECT_EQ(paths["programFolder"], folder / "bin");
  EXPECT_TRUE(paths["firmware"].is_null());
}

// A generator unplugged during the queries leaves a node that does not open:
// no generator (3), not silence (4).
TEST_F(OutputTest, UnplugDuringTheQueriesIsNoGenerator) {
  sim.addFault(simline::fault(FaultKind::Unplug, 0x05));
  const Result result = vornctl({"info"});
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Cannot open device file.   Status:0\n", 0), 0u) << result.err;
}

// A copy that did not store every file fails, and its closing message is
// no result.
TEST_F(OutputTest, CopyThatMissedAFileFailsWithoutAResult) {
  const Result result = vornctl({"copy", "--yes", file("a.frq", "1000\n"), folder / "missing.frq"});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("Cannot open missing.frq\n"), std::string::npos) << result.err;
}

TEST_F(OutputTest, PrepareFirmwareTellsWhatItMade) {
  putFile(folder / "bin/firmware/vorn.b", "123456789");
  const std::string image = folder / "bin/firmware/vorn.bin";
  const Result made = vornctl({"prepare-firmware"});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.out, "Firmware image " + image + " made (11 bytes)\n");
  EXPECT_EQ(fileBytes(image).size(), 11u);
  const Result json = vornctl({"prepare-firmware", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.out), (nlohmann::json{{"image", image}, {"size", 11}}));
}

// Ctrl-C while the generator writes its new firmware ends vornctl as Ctrl-C
// does, after a word that the upgrade did not complete.
TEST_F(OutputTest, CtrlCDuringAnUpgradeTellsItDidNotComplete) {
  const std::string image = commandwire::firmwareImage();
  putFile(folder / "bin/firmware/vorn.bin", image);
  // Wake-up, stop sequence, attention, the frame: then the answer is awaited.
  const std::size_t sent = 5 + 10 + 1 + 9 + (image.size() - 2);
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "plain");
    sim.clearReceived();
    sim.clearFaults();
    sim.addFault(simline::fault(FaultKind::Silence, 0x55));
    std::vector<std::string> args = {"upgrade", "--yes"};
    if (json) args.push_back("--json");
    vornctltest::Process upgrade(program, args, "", environment());
    ASSERT_TRUE(sim.waitReceived(sent, 10000));
    // The last piece's write has returned and the reply is awaited (for up
    // to 50 s) well within this.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    upgrade.signal(SIGINT);
    const Result result = upgrade.finish();
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.out, "");
    const std::string text =
        "Interrupted while waiting for the generator's answer: the firmware upgrade did not "
        "complete here, and whether the generator took the firmware is not known. Upgrade again "
        "before you use the generator.";
    if (json) {
      EXPECT_EQ(jsonLines(result.err).back(),
                (nlohmann::json{{"error", text}, {"exitStatus", 130}}));
    } else {
      EXPECT_EQ(result.err, text + "\n");
    }
  }
}

// A settings line the toolkit cannot take: no assertion, no toolkit
// message, only the command's output.
TEST_F(OutputTest, ToolkitStaysQuietAboutTheSettingsFile) {
  for (const char* line : {"=====", "=x", "[abc", "noequals"}) {
    SCOPED_TRACE(line);
    putFile(folder / "bin/vorn.cfg", std::string(line) + "\n");
    const Result result = vornctl({"list"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "QZ0001\n");
    EXPECT_EQ(result.err, "");
  }
}

// A settings file that is a named pipe is passed by as if absent (no wait for
// a writer that never comes), and a line that is not UTF-8 costs only itself:
// the keys around it are read, and the file stays as it was.
TEST_F(OutputTest, APipeOrABadByteInTheSettingsCostsNothingElse) {
  const std::string settings = folder / "bin/vorn.cfg";
  ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
  vornctltest::Process piped(program, {"list"}, "", environment());
  const Result pipe = piped.finish(static_cast<int>(timebound::ms(5000)));
  EXPECT_EQ(pipe.exitCode, 0) << "it waited on the pipe";
  EXPECT_EQ(pipe.out, "QZ0001\n");
  EXPECT_EQ(pipe.err, "");

  std::filesystem::remove(settings);
  const std::string text = "path=/a.frq\nname=caf\xe9\nusbSerial=QZ7777\n";
  putFile(settings, text);
  const Result bad = vornctl({"list"});
  EXPECT_EQ(bad.exitCode, 0);
  EXPECT_EQ(bad.out, "QZ0001\n");
  EXPECT_EQ(bad.err,
            "The settings choose the generator QZ7777, which is not attached; commands use "
            "QZ0001.\n");
  EXPECT_EQ(fileBytes(settings), text);
}

}  // namespace

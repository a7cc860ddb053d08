// A generator on another computer, as the window reaches it: the
// Generator... dialog's "Network generator..." with its checked address and
// the addresses used last, kept in the settings; the window's commands
// through a real ser2net (RFC 2217) on loopback with the bytes that reach
// the generator's line; a monitored run whose server goes away and comes
// back; and a server that refuses, with its reason on the "Error messages"
// page.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <filesystem>

#include "../device/pty_fixture.h"
#include "../shared/ser2net_server.h"
#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/ser_poller.h"
#include "sim/generator.h"
#include "window_wire_commands.h"

namespace {

using Bytes = std::vector<unsigned char>;
const char* const NETWORK_PROMPT =
    "Address of the generator's serial port server, for example rfc2217://lab-pc:2000 (RFC 2217) "
    "or tcp://192.168.1.20:4001 (raw TCP):";

struct NetworkChoiceTest : MainWindowTest {
  testpty::DeviceFolder devices;  // set before the window is built

  // Field 2's text in full; the field shows it, or its short form (the
  // address or serial number alone) where the window is narrow.
  wxString field2() const {
    const wxString shown = frame->GetStatusBar()->GetStatusText(2);
    const wxString full = frame->generatorChoice();
    EXPECT_TRUE(shown == full || full.EndsWith(" " + shown)) << shown << " for " << full;
    return full;
  }
  // Generator... with the entry at index chosen, then the texts typed
  // (each with OK, or Cancel when its flag is false).
  void choose(int index, const std::vector<std::pair<std::string, bool>>& typed = {}) {
    prompter.asked.clear();
    prompter.answerChoice(index);
    for (const auto& [text, ok] : typed) prompter.answerText(text, ok);
    sendCommand(frame, ID_PROPERTIES);
  }
};

TEST_F(NetworkChoiceTest, AnAddressIsCheckedKeptAndOfferedAgain) {
  const testpty::Pty adapter;
  devices.link("tty.usbserial-QZ0001", adapter.slavePath());
  // The list: the attached generator, then "Network generator...". A text
  // that is no address is refused with the reason, and asked for again.
  choose(1, {{"  lab-pc:2000 ", true}, {"RFC2217://Lab-PC:2000 ", true}});
  ASSERT_EQ(prompter.asked.size(), 4u);
  EXPECT_EQ(prompter.asked[0].choices,
            (std::vector<std::string>{"QZ0001", "Network generator..."}));
  EXPECT_EQ(prompter.asked[1].kind, Question::Text);
  EXPECT_EQ(prompter.asked[1].text, NETWORK_PROMPT);
  EXPECT_EQ(prompter.asked[1].title, "Network generator");
  expectMessage(prompter.asked[2],
                "\"lab-pc:2000\" is not a network address: the address must begin with "
                "rfc2217:// or tcp://.",
                "Network generator", prompts::Icon::Warning);
  EXPECT_EQ(prompter.asked[3].initial, "lab-pc:2000");
  EXPECT_STREQ(frame->generator().device().address, "rfc2217://Lab-PC:2000");
  EXPECT_EQ(field2(), " Network generator: rfc2217://Lab-PC:2000");

  // Offered again, the newest first; the prompt starts from the address in use.
  choose(2, {{"tcp://[::1]:4000", true}});
  EXPECT_EQ(prompter.asked[0].choices,
            (std::vector<std::string>{"QZ0001", "rfc2217://Lab-PC:2000", "Network generator..."}));
  EXPECT_EQ(prompter.asked[1].initial, "rfc2217://Lab-PC:2000");
  // The address in use is the choice selected as the list opens.
  EXPECT_EQ(prompter.asked[0].initialChoice, 1);
  // Titled for what it lists: network addresses too now.
  EXPECT_EQ(prompter.asked[0].title, "Select the generator");
  choose(2);  // the older address, from the list
  EXPECT_EQ(prompter.asked[0].choices,
            (std::vector<std::string>{"QZ0001", "tcp://[::1]:4000", "rfc2217://Lab-PC:2000",
                                      "Network generator..."}));
  EXPECT_STREQ(frame->generator().device().address, "rfc2217://Lab-PC:2000");
  const std::string settings = fileBytes(settingsPath(folder));
  EXPECT_NE(settings.find("address=rfc2217://Lab-PC:2000\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("recentAddresses=rfc2217://Lab-PC:2000 tcp://[::1]:4000\n"),
            std::string::npos)
      << settings;

  // Cancel on the address changes nothing.
  choose(3, {{"tcp://other:1", false}});
  EXPECT_EQ(prompter.asked[0].initialChoice, 1);
  EXPECT_STREQ(frame->generator().device().address, "rfc2217://Lab-PC:2000");

  // A restart takes the address up again.
  closeFrame(frame);
  frame = makeFrame(folder);
  waitForStartupStop(frame);
  EXPECT_STREQ(frame->generator().device().address, "rfc2217://Lab-PC:2000");
  EXPECT_EQ(field2(), " Network generator: rfc2217://Lab-PC:2000");

  // A USB generator chosen: the address is let go, the list stays.
  choose(0);
  EXPECT_STREQ(frame->generator().device().address, "");
  EXPECT_STREQ(frame->generator().device().serialNumber, "QZ0001");
  EXPECT_EQ(field2(), " USB serial: QZ0001");
  closeFrame(frame);
  frame = makeFrame(folder);
  waitForStartupStop(frame);
  EXPECT_STREQ(frame->generator().device().address, "");
  EXPECT_EQ(field2(), " USB serial: QZ0001");
  choose(-1);
  EXPECT_EQ(prompter.asked[0].choices.size(), 4u);
}

TEST_F(NetworkChoiceTest, ARefusedConnectionShowsItsReason) {
  const std::string address = "rfc2217://127.0.0.1:" + std::to_string(ser2nettest::freePort());
  setAddress(frame->generator().device(), address.c_str());
  sendCommand(frame, ID_DEVICE_INFO);
  ASSERT_FALSE(prompter.asked.empty());
  expectMessage(prompter.asked.back(), "Cannot open device file", "Error",
                prompts::Icon::Information);
  EXPECT_EQ(frame->pages().errorLabel->GetLabel(),
            address + ": the connection was refused (nothing listens at that port)");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "No connection");
}

// The simulated generator behind ser2net; the window's device folder is
// empty, so every byte goes through the server.
struct NetworkWindowTest : ::testing::Test {
  void SetUp() override {
    if (!ser2nettest::installed()) GTEST_SKIP() << "ser2net is not installed (scripts/deps)";
    ASSERT_TRUE(sim.start(line.path())) << sim.lastError();
    server = std::make_unique<ser2nettest::Server>(sim.linkPath(), ser2nettest::Mode::Rfc2217,
                                                   line.path());
    ASSERT_TRUE(server->start()) << server->log();
    std::filesystem::create_directories(folder / "bin/firmware");
    putFile(settingsPath(folder), "address=" + server->address() + "\n");
    frame = makeFrame(folder);
    waitForStartupStop(frame);
    // The start-up stop went through the server.
    ASSERT_TRUE(sim.waitReceived(5 + 10, 3000)) << server->log();
    sim.waitIdle(60, 2000);
  }
  void TearDown() override {
    if (frame) closeFrame(frame);
  }
  Bytes wire(std::size_t count) {
    sim.waitReceived(count, 3000);
    sim.waitIdle(60, 2000);
    return sim.received();
  }
  bool labelIs(wxStaticText* label, const wxString& text) {
    return WaitFor([&] { return label->GetLabel() == text; });
  }

  testpty::DeviceFolder devices;
  TempFolder line;
  vornsim::Generator sim;
  std::unique_ptr<ser2nettest::Server> server;
  TempFolder folder;
  ScriptedPrompter prompter;
  MyFrame* frame = nullptr;
};

TEST_F(NetworkWindowTest, CommandsPutTheirBytesOnTheLine) {
  putFile(folder / "bin/firmware/vorn.bin", commandwire::firmwareImage());
  const std::string programFile = folder / commandwire::PROGRAM_FILE_NAME;
  putFile(programFile, commandwire::PROGRAM_TEXT);
  const auto commands = commandwire::windowCommands(frame, prompter, programFile);
  for (const commandwire::Case& c : commandwire::cases()) {
    SCOPED_TRACE(c.command);
    sim.clearReceived();
    commands.at(c.command)();
    EXPECT_EQ(wire(c.expected.size()), c.expected);
  }
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Generator ready");
}

// A monitored run steered with the run controls; its server goes away in
// the middle (an unplugged adapter to the window) and comes back: the run
// is polled again, the reason is taken away and the outage told.
TEST_F(NetworkWindowTest, AMonitoredRunOutlivesItsServer) {
  frame->editor()->SetValue("dwell 60\n1000\n2000\n");
  sim.clearReceived();
  sendCommand(frame, ID_RUN);
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  sendCommand(frame, ID_RUN_CONTROL7);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 3"));
  sendCommand(frame, ID_RUN_CONTROL4);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Paused"));
  sendCommand(frame, ID_RUN_CONTROL4);
  sendCommand(frame, ID_RUN_CONTROL6);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Hold"));
  const Bytes bytes = sim.received();
  for (const unsigned char code : {0x04, 0x06, 0x07}) {
    const Bytes ten(10, code);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), ten.begin(), ten.end()), bytes.end())
        << int(code);
  }

  server->stop();
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Cannot open device file"));
  EXPECT_TRUE(WaitFor([&] { return frame->GetStatusBar()->GetStatusText(1) == "No connection"; }));
  EXPECT_EQ(frame->pages().errorLabel->GetLabel(),
            server->address() + ": the connection was refused (nothing listens at that port)");
  EXPECT_TRUE(frame->generator().runGoing());

  ASSERT_TRUE(server->start()) << server->log();
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Hold"));
  // The reason goes; the outage is told in its place and in the status bar.
  EXPECT_TRUE(WaitFor([&] {
    return frame->pages().errorLabel->GetLabel().Contains("answered again") &&
           !frame->pages().errorLabel->GetLabel().Contains("refused");
  })) << frame->pages().errorLabel->GetLabel();
  EXPECT_TRUE(WaitFor([&] {
    return frame->GetStatusBar()->GetStatusText(1) == "Hold after an outage";
  })) << frame->GetStatusBar()->GetStatusText(1);

  sim.clearReceived();
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }));
  const Bytes stop = wire(10);
  EXPECT_EQ(std::count(stop.begin(), stop.end(), 0x02), 10);
  EXPECT_FALSE(sim.programRunning());
}

}  // namespace

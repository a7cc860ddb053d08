// Copy To RIre in the real window against the simulated generator: files
// chosen through the question seam end up in the generator's flash under
// their flash names, with what the "Status messages" and "Error messages"
// pages show; refused while a monitored run is polled.
#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../device/sim_line.h"
#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim/wire_records.h"
#include "sim_window.h"

namespace {

using simline::Bytes;
using simline::programBlock;
using simline::WAKE_UP;
using simline::operator+;

// Builds the bytes expected when a program is stored under a name: the attention byte, then a
// record of fixed size with the command first and the name after it. Bytes that the name does not
// fill stay zero.
Bytes storeName(const std::string& name) {
  Bytes record(vornsim::kStoreNameRecordSize, 0);
  record[0] = vornsim::cmd::kStoreName;
  vornsim::putText(record, 1, 33, name);
  // Put in front last, so that the positions used above count from the command byte and not from
  // the attention byte.
  record.insert(record.begin(), vornsim::cmd::kAttention);
  return record;
}

// Notes whether the busy cursor shows at each message, then answers as scripted.
struct BusyNotingPrompter : ScriptedPrompter {
  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override {
    // Noted before the base class answers, while the cursor is as the copy left it. Only message
    // boxes are noted; the question for files adds no entry.
    busy.push_back(wxIsBusy());
    return ScriptedPrompter::message(text, title, icon, buttons);
  }
  std::vector<bool> busy;
};

using CopyCommandsTest = SimWindowTest;

// The names cover the rule for flash names: they are lower-cased and lose only the last extension,
// so Alpha.FRQ becomes "alpha" and beta.v2.frq becomes "beta.v2".
TEST_F(CopyCommandsTest, TwoFilesReachTheFlashUnderTheirNames) {
  const std::string first = folder / "Alpha.FRQ";
  const std::string empty = folder / "empty.frq";
  const std::string second = folder / "beta.v2.frq";
  putFile(first, "# first\nDWELL 5\n1000\n");
  putFile(empty, "");
  putFile(second, "duty 25\n2000 # b\n");
  sim.clearReceived();
  {
    // Takes the questions while it lives, in place of the fixture's prompter.
    BusyNotingPrompter answers;
    answers.answerMessage(prompts::Answer::Ok);
    answers.answerFiles({first, empty, second});
    sendCommand(frame, ID_COPY_TO_RIRE);

    // The order is fixed: the "Attention" box, the choice of files, the closing box.
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(answers.asked[0].title, "Attention");
    EXPECT_EQ(answers.asked[1].files.folder, frame->programFile().folder());
    expectMessage(answers.asked[2],
                  "Done copying file(s)          \n\nSkipped:\n  " + empty + ": empty", " Done ",
                  prompts::Icon::Information);
    // Two entries for three questions, one for each message box. The cursor is busy at both and
    // must be normal again at the end of the test.
    EXPECT_EQ(answers.busy, (std::vector<bool>{true, true}));
  }
  // The local prompter is gone by now, so the fixture's own is put back to take further questions.
  prompts::install(&prompter);

  // The comment goes but its line end stays, so "# first\n" is sent as "\n" and line numbers still
  // match. "DWELL" is lower-cased, and "2000 # b" keeps the blank before its comment. The empty
  // file leaves no trace, and 0x11 comes once after the last file, not after each.
  const Bytes expected = WAKE_UP + Bytes(10, 0x02) + programBlock("\ndwell 5\n1000\n") +
                         storeName("alpha") + programBlock("duty 25\n2000 \n") +
                         storeName("beta.v2") + Bytes{0x11};
  EXPECT_EQ(wire(expected.size()), expected);
  const auto files = sim.flashFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "alpha");
  // The text has 14 characters; the 15th is the closing zero byte, which is stored in the flash
  // too. The length is given because the constructor would otherwise stop before that byte.
  EXPECT_EQ(std::string(files[0].program.begin(), files[0].program.end()),
            std::string("\ndwell 5\n1000\n", 15));
  EXPECT_EQ(files[1].name, "beta.v2");

  const wxString message = frame->pages().messageLabel->GetLabel();
  EXPECT_TRUE(message.EndsWith("\nDone copying files")) << message;
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Generator QZ0001 ready");
  EXPECT_EQ(frame->pages().messageLabel->GetFont().GetPointSize(), 10);
  EXPECT_TRUE(frame->pages().messageLabel->GetFont().IsFixedWidth());
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
  EXPECT_EQ(frame->pages().notebook->GetPageText(2), "Status messages");
  EXPECT_EQ(frame->pages().errorLabel->GetLabel(),
            wxString::FromUTF8("Skipping empty file:" + empty + "\n"));
  // The copy must close the device again when it is done.
  EXPECT_EQ(frame->generator().device().isOpen, 0);
  EXPECT_FALSE(wxIsBusy());
}

// The generator refuses the second program: the copy stops there, the file
// system is brought up to date, and the closing box says which files were
// stored and which were not. A file of comments only sends nothing.
TEST_F(CopyCommandsTest, FailureAndCommentOnlyFileAreToldInTheClosingBox) {
  const std::string first = folder / "first.frq";
  const std::string notes = folder / "notes.frq";
  const std::string second = folder / "second.frq";
  const std::string third = folder / "third.frq";
  putFile(first, "1000\n");
  putFile(notes, "# only\n# comments\n");
  putFile(second, "2000\n");
  putFile(third, "3000\n");
  // Both faults wait for command 0x0D and apply once. The first is used up by first.frq, which is
  // only answered slowly and still stored, so the refusal falls on second.frq.
  vornsim::Fault pass{};
  pass.kind = vornsim::FaultKind::SlowReply;
  pass.command = 0x0D;
  pass.times = 1;
  vornsim::Fault refuse = pass;
  refuse.kind = vornsim::FaultKind::Refuse;
  sim.addFault(pass);
  sim.addFault(refuse);
  sim.clearReceived();
  prompter.answerMessage(prompts::Answer::Ok);
  prompter.answerFiles({first, notes, second, third});
  sendCommand(frame, ID_COPY_TO_RIRE);

  // The block of second.frq goes out but no name follows it, as it was refused. notes.frq and
  // third.frq send nothing, and the closing 0x11 is sent even after the failure.
  const Bytes expected = WAKE_UP + Bytes(10, 0x02) + programBlock("1000\n") + storeName("first") +
                         programBlock("2000\n") + Bytes{0x11};
  EXPECT_EQ(wire(expected.size()), expected);
  // The refusal is told at once in a box of its own, before the closing box sums up all four
  // files.
  ASSERT_EQ(prompter.asked.size(), 4u);
  expectMessage(prompter.asked[2],
                "Could not copy second.frq:\nthe generator refused the program     ", "Error",
                prompts::Icon::Information);
  expectMessage(prompter.asked[3],
                "Not every file was copied.     \n\nStored:\n  " + first +
                    " as \"first\"\n\nNot stored:\n  " + second +
                    ": the generator refused the program\n\nNot tried:\n  " + third +
                    "\n\nSkipped:\n  " + notes +
                    ": only comments\n\nThe file system was brought up to date.",
                "Error", prompts::Icon::Information);
  const auto files = sim.flashFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "first");
  EXPECT_EQ(frame->pages().errorLabel->GetLabel(),
            wxString::FromUTF8("Skipping file with only comments:" + notes + "\n"));
  EXPECT_TRUE(frame->pages().messageLabel->GetLabel().EndsWith("\nNot every file was copied"))
      << frame->pages().messageLabel->GetLabel();
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

TEST_F(CopyCommandsTest, RefusedWhileAMonitoredRunIsPolled) {
  frame->editor()->SetValue("dwell 60\n1000\n");
  sendCommand(frame, ID_RUN);
  // Waits until the run is under way, so that clearReceived below drops the bytes of its start and
  // only later traffic is judged.
  ASSERT_TRUE(WaitFor([&] {
    return frame->pages().stateLabel->GetLabel() == "Status          : Running  line 2";
  }));
  sim.clearReceived();
  sendCommand(frame, ID_COPY_TO_RIRE);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0], "Allready Running, use stop     ", "Error",
                prompts::Icon::Information);
  // Only the poller's own opening and polls went out.
  WaitFor([] { return false; }, std::chrono::milliseconds(600));
  // Holds what arrived since clearReceived, the 600 ms pause included, so a copy that began late
  // would be seen as well.
  const Bytes bytes = sim.received();
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) {
    return b == 0x01 || std::find(WAKE_UP.begin(), WAKE_UP.end(), b) != WAKE_UP.end();
  }));
  EXPECT_TRUE(sim.flashFiles().empty());
  EXPECT_TRUE(frame->generator().runGoing());
  // This run is a real one on the simulated generator, so it is stopped and its end awaited before
  // the test returns.
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }));
}

}  // namespace

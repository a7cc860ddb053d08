// The main window at start-up: layout, texts, settings, the command line, and
// how it goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/frequency_plot_ui.h"
#include "run/ser_poller.h"
#include "screen_pixels.h"
#include "scripted_prompter.h"

namespace {

// Each test writes its settings first, then starts the window.
struct FrameTest : MainWindowTest {
  void SetUp() override { std::filesystem::create_directories(folder / "bin"); }
  void start(const std::vector<wxString>& extraArgs = {}) { frame = makeFrame(folder, extraArgs); }
  wxString field(int n) const { return frame->GetStatusBar()->GetStatusText(n); }
};

TEST_F(FrameTest, FirstRunWindow) {
  start();
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  EXPECT_EQ(frame->GetName(), "frame");
  EXPECT_EQ(frame->GetSize(), wxSize(640, 600));
  EXPECT_EQ(frame->editor()->GetName(), "text");
  // A code editor: line numbers in a margin wide enough for them, a fixed-pitch font.
  EXPECT_EQ(frame->editor()->GetMarginType(0), wxSTC_MARGIN_NUMBER);
  EXPECT_GE(frame->editor()->GetMarginWidth(0),
            frame->editor()->TextWidth(wxSTC_STYLE_LINENUMBER, "999"));
  EXPECT_TRUE(frame->editor()->GetFont().IsFixedWidth());
  EXPECT_EQ(frame->editor()->GetValue(), "");
  EXPECT_EQ(frame->pages().notebook->GetName(), "notebook");
  ASSERT_EQ(frame->pages().notebook->GetPageCount(), 3u);
  EXPECT_EQ(frame->pages().notebook->GetPageText(0), "Generator output");
  EXPECT_EQ(frame->pages().notebook->GetPageText(1), "Error messages");
  EXPECT_EQ(frame->pages().notebook->GetPageText(2), "Status messages");
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(frame->pages().notebook->GetPage(i)->GetName(), "console");
  EXPECT_EQ(frame->pages().messageLabel->GetLabel(), "  ");
  EXPECT_EQ(frame->pages().errorLabel->GetLabel(), "No errors");
  EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 3);
  EXPECT_EQ(frame->GetStatusBar()->GetName(), "status_line");
  EXPECT_EQ(field(2), "");
  EXPECT_EQ(frame->editorFontSize(), 0);
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder))) << "reading created the file";
  EXPECT_TRUE(prompter.asked.empty());
  // The poller is running and takes the start-up stop request.
  ASSERT_NE(frame->generator().poller(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return frame->generator().poller()->stopRequest.load() == 0; }));
}

TEST_F(FrameTest, OutputPageLabels) {
  start();
  const wxColour white(255, 255, 255), cyan(0, 255, 255), green(128, 255, 128);
  struct Row {
    wxStaticText* label;
    wxString text;
    const char* name;
    wxColour colour;
  } rows[] = {
      {frame->pages().headerLabel, "Chan Frequency(HZ)   Duty(%) ", "staticText", white},
      {frame->pages().ruleLabel, wxString('_', 72), "staticText", cyan},
      {frame->pages().spacerLabel, wxString(' ', 28), "staticText", cyan},
      {frame->pages().channelLabels[0], "A", "staticText", cyan},
      {frame->pages().channelLabels[1], "B", "staticText2", green},
      {frame->pages().channelLabels[2], "C", "staticText4", cyan},
      {frame->pages().channelLabels[3], "D", "staticText5", green},
      {frame->pages().channelLabels[4], "E", "staticText3", cyan},
      {frame->pages().channelLabels[5], "F", "staticText9", green},
      {frame->pages().timeLabel, "Time       total:             remaining:", "staticText8", white},
      {frame->pages().stateLabel, "Status          :", "staticText7", white},
  };
  // The run view's plot, bar and text come after row F; the rest are the labels.
  std::vector<wxWindow*> children;
  const wxWindow* const view[] = {frame->pages().frequencyPlot, frame->pages().runProgress,
                                  frame->pages().progressLabel};
  std::vector<wxWindow*> viewChildren;
  for (wxWindow* child : frame->pages().outputPage->GetChildren()) {
    (std::find(std::begin(view), std::end(view), child) != std::end(view) ? viewChildren : children)
        .push_back(child);
  }
  EXPECT_EQ(viewChildren.size(), std::size(view));
  ASSERT_EQ(children.size(), std::size(rows));
  size_t i = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(children[i++], row.label) << "order on the page";
    EXPECT_EQ(row.label->GetLabel(), row.text);
    EXPECT_EQ(row.label->GetName(), row.name);
    EXPECT_EQ(row.label->GetForegroundColour(), row.colour);
    EXPECT_EQ(row.label->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(row.label->GetFont().GetPointSize(), 12);
    EXPECT_TRUE(row.label->GetFont().IsFixedWidth());
  }
  EXPECT_EQ(frame->pages().outputPage->GetBackgroundColour(), wxColour(0, 0, 0));
  EXPECT_EQ(frame->pages().messageLabel->GetFont().GetPointSize(), 10);
  EXPECT_EQ(frame->pages().errorLabel->GetName(), "staticText101");
  EXPECT_EQ(frame->pages().messageLabel->GetName(), "staticText101");
}

// What the user sees of each row of "Generator output": its text on one line,
// whole as far as its room is wide (the page, or for the header and rows A to F
// the room left of the run view; GTK shows only the first words of a label that
// gets less width than its text needs), at start and after the run display
// changed it.
TEST_F(FrameTest, OutputPageRowsShowTheirWholeText) {
  start();
  frame->pages().notebook->SetSelection(0);
  ASSERT_TRUE(WaitFor([&] { return frame->pages().outputPage->IsShownOnScreen(); }));
  auto expectWhole = [&](wxStaticText* label) {
    const wxString text = label->GetLabel();
    SCOPED_TRACE(text);
    const wxFont font = label->GetFont();
    auto extent = [&](const wxString& t) {
      wxCoord width = 0, height = 0;
      label->GetTextExtent(t, &width, &height, nullptr, nullptr, &font);
      return wxSize(width, height);
    };
    // The page's right border is 4 pixels, as on the left; the rows keep 4
    // more from the run view.
    const bool besideView = label->GetPosition().y < frame->pages().timeLabel->GetPosition().y;
    const int right = besideView ? frame->pages().frequencyPlot->GetPosition().x - 4
                                 : frame->pages().outputPage->GetClientSize().x;
    const int room = right - label->GetPosition().x - 4;
    EXPECT_GE(label->GetSize().y, extent(text).y);
    EXPECT_GE(label->GetSize().x, std::min(extent(text).x, room));
    // Drawn: the ink reaches the end of the text, or the page edge less one
    // character for an ellipsis; a wrapped label ends after its first words.
    wxString shown = text;
    shown.Trim(true);
    if (shown.empty()) return;
    const int expected = std::min(extent(shown).x, room) - extent("W").x;
    const wxRect r = label->GetScreenRect();
    int ink = -1;
    WaitFor([&] {
      ink = lastBrightColumn({r.x, r.y, r.width, r.height});
      return ink >= expected;
    });
    EXPECT_GE(ink, expected);
  };
  for (wxWindow* child : frame->pages().outputPage->GetChildren()) {
    auto* label = dynamic_cast<wxStaticText*>(child);
    if (label && label != frame->pages().progressLabel) expectWhole(label);
  }
  // As the run display changes them: SetLabel, then Layout of the page.
  const std::pair<wxStaticText*, const char*> later[] = {
      {frame->pages().stateLabel, "Status          : Running  line 12345 with fast changing freq"},
      {frame->pages().channelLabels[0], "A    1000.000        50.0"},
      {frame->pages().channelLabels[5],
       "F 1234567.125        99.9        swept  1000.000 to 2000.000 Hz"},
      {frame->pages().timeLabel,
       "Time       total:  12:34:56.7     remaining:  01:02:03.4     line 12345 of 67890"},
      {frame->pages().stateLabel, "Status          : Stopped"},
  };
  for (const auto& [label, text] : later) {
    label->SetLabel(text);
    label->GetParent()->Layout();
    expectWhole(label);
  }
}

// The rule under the header spans the table, without an ellipsis, at the
// first-start width and at twice it; the table and the run view share the
// page's width as the window grows.
TEST_F(FrameTest, RuleSpansTheTableAtEveryWidth) {
  start();
  frame->pages().notebook->SetSelection(0);
  int lastTable = 0;
  for (const int width : {640, 1270}) {
    SCOPED_TRACE(width);
    frame->SetSize(width, 600);
    ASSERT_TRUE(WaitFor([&] { return frame->pages().outputPage->GetSize().x > width - 40; }));
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    const int page = frame->pages().outputPage->GetClientSize().x;
    const wxRect rule = frame->pages().ruleLabel->GetScreenRect();
    // The table's column: from the rule's left edge to 4 pixels before the plot.
    const int table = frame->pages().frequencyPlot->GetPosition().x - 4 -
                      frame->pages().ruleLabel->GetPosition().x;
    EXPECT_NEAR(rule.width, table - 4, 1);
    EXPECT_GT(table, lastTable);
    EXPECT_GE(table, page * 2 / 5);
    EXPECT_GE(frame->pages().frequencyPlot->GetSize().x, page * 2 / 5);
    int ink = -1;
    WaitFor([&] {
      ink = lastBrightColumn({rule.x, rule.y, rule.width, rule.height});
      return ink >= rule.width - 2;
    });
    EXPECT_GE(ink, rule.width - 2) << "the rule stops short of the table's edge";
    // Its end is drawn on the rows of its start: underscores, not the dots of
    // an ellipsis, which stand higher.
    for (int y = 0; y < rule.height; ++y) {
      const bool atStart = countColour({rule.x, rule.y + y, 24, 1}, 0, 255, 255) > 0;
      const bool atEnd =
          countColour({rule.x + rule.width - 24, rule.y + y, 24, 1}, 0, 255, 255) > 0;
      EXPECT_TRUE(atStart || !atEnd) << "row " << y << " of the rule's end: an ellipsis?";
    }
    lastTable = table;
  }
}

TEST_F(FrameTest, ToolBarCarriesTheCommandsMenusLack) {
  start();
  wxToolBar* bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetName(), "toolBar");
  // Each tool's text under its icon.
  EXPECT_TRUE(bar->HasFlag(wxTB_TEXT));
  EXPECT_FALSE(bar->HasFlag(wxTB_NOICONS) || bar->HasFlag(wxTB_HORZ_LAYOUT));
  const std::pair<int, const char*> tools[] = {{ID_RUN, "Run"},
                                               {ID_STOP, "Stop"},
                                               {ID_RUN_CONTROL4, "Control 4"},
                                               {ID_RUN_CONTROL6, "Control 6"},
                                               {ID_RUN_CONTROL7, "Control 7"},
                                               {ID_PROPERTIES, "Generator..."},
                                               {ID_GRS_HITS, "GRS Hits"},
                                               {ID_PREPARE_FIRMWARE, "Prepare Firmware"}};
  ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
  for (size_t i = 0; i < std::size(tools); ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    EXPECT_EQ(tool->GetId(), tools[i].first);
    EXPECT_EQ(tool->GetLabel(), tools[i].second);
    EXPECT_FALSE(tool->GetShortHelp().empty());
    EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 16));
  }
}

TEST_F(FrameTest, SettingsAreReadWhateverTheKeyCase) {
  putFile(folder / "p.frq", "f 10\n");
  putFile(settingsPath(folder), "editfontsize=14\nfilename=p.frq\ndir=" + folder.path() +
                                    "\npath=" + (folder / "p.frq") + "\nusbserial=QZ1234\n");
  start();
  EXPECT_EQ(frame->chosenSerial(), "QZ1234");
  EXPECT_STREQ(frame->generator().device().serialNumber, "QZ1234");
  EXPECT_EQ(field(2), " USB serial: QZ1234");
  EXPECT_EQ(frame->editorFontSize(), 14);
  EXPECT_EQ(frame->editor()->GetFont().GetPointSize(), 14);
  EXPECT_TRUE(frame->editor()->GetFont().IsFixedWidth());
  EXPECT_EQ(frame->programFile().name(), "p.frq");
  EXPECT_EQ(frame->programFile().folder(), folder.path());
  EXPECT_EQ(frame->editor()->GetValue(), "f 10\n");
  EXPECT_EQ(frame->GetTitle(), (folder / "p.frq") + " - Vorn");
}

// A hand-edited font size outside 6 to 72 points gives the default font (a
// negative one failed in the toolkit, a huge one outgrew the screen).
TEST_F(FrameTest, EditFontSizeOutsideItsRangeKeepsTheDefaultFont) {
  const struct {
    const char* setting;
    int size;  // 0: the default font
  } cases[] = {{"6", 6},   {"72", 72},    {"0", 0},          {"5", 0},  {"73", 0},
               {"-12", 0}, {"100000", 0}, {"4294967310", 0}, {"abc", 0}};
  int defaultPoints = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    putFile(settingsPath(folder), std::string("editfontsize=") + c.setting + "\n");
    start();
    EXPECT_EQ(frame->editorFontSize(), c.size);
    if (c.size != 0) {
      EXPECT_EQ(frame->editor()->GetFont().GetPointSize(), c.size);
    } else {
      if (defaultPoints == 0) defaultPoints = frame->editor()->GetFont().GetPointSize();
      EXPECT_EQ(frame->editor()->GetFont().GetPointSize(), defaultPoints);
    }
    EXPECT_EQ(frame->GetSize(), wxSize(640, 600));
    closeFrame(frame);
    frame = nullptr;
  }
}

// An application folder whose settings file cannot be written keeps its
// settings in the per-user folder and reads them back from there.
TEST_F(FrameTest, SettingsPersistInTheUserFolderWhenTheirOwnCannotBeWritten) {
  const std::string home = folder / "home";
  std::filesystem::create_directories(home);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  // The application folder, which would hold vorn.cfg, does not exist.
  const std::vector<wxString> args{wxString::FromUTF8(folder / "gone/bin/vorn")};
  const std::string program = folder / "p.frq";
  putFile(program, "f 1\n");

  frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE, args);
  prompter.answerFiles({program});
  sendCommand(frame, ID_OPEN);
  closeFrame(frame);
  EXPECT_EQ(fileBytes(home + "/vorn.cfg"), "filename=p.frq\ndir=" + folder.path() + "\npath=" +
                                               program + "\nrecentfile1=" + program + "\n");

  frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE, args);
  EXPECT_EQ(frame->programFile().path(), program);
  EXPECT_EQ(frame->GetTitle(), program + " - Vorn");
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FrameTest, ShortSerialNumberIsIgnored) {
  putFile(settingsPath(folder), "usbSerial=QZ\n");
  start();
  EXPECT_EQ(field(2), "");
  EXPECT_STREQ(frame->generator().device().serialNumber, "");
}

// The last file named in the settings is not adopted when it cannot be read or
// the editor cannot hold its text whole; Save then asks for a name.
TEST_F(FrameTest, SavedFileThatFailsToLoadIsNotAdopted) {
  const std::string zero = folder / "zero.frq", bytes("100\n200\n\0\n300\n", 14);
  putFile(zero, bytes);
  // A named pipe is refused at once, never waited on.
  const std::string pipe = folder / "pipe.frq";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  for (const std::string& path : {folder / "gone.frq", zero, pipe}) {
    SCOPED_TRACE(path);
    putFile(settingsPath(folder), "filename=x.frq\npath=" + path + "\n");
    prompter.asked.clear();
    start();
    EXPECT_EQ(frame->editor()->GetValue(), "");
    EXPECT_EQ(frame->programFile().path(), "");
    EXPECT_EQ(frame->programFile().name(), "");
    EXPECT_EQ(frame->GetTitle(), "Vorn");
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].title, "Open File");
    EXPECT_EQ(prompter.asked[0].icon, prompts::Icon::Error);
    EXPECT_NE(prompter.asked[0].text.find(path), std::string::npos);
    prompter.cancelFiles();
    sendCommand(frame, ID_SAVE);
    EXPECT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(fileBytes(zero), bytes);
    closeFrame(frame);
    frame = nullptr;
  }
}

TEST_F(FrameTest, CommandLine) {
  const std::string saved = folder / "saved.frq", given = folder / "given.frq";
  putFile(saved, "saved\n");
  putFile(given, "given\n");
  const std::string zero = folder / "zero.frq";
  putFile(zero, std::string("100\n200\n\0\n300\n", 14));
  const std::string pipe = folder / "pipe.frq";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  putFile(settingsPath(folder), "dir=" + folder.path() + "\npath=" + saved + "\n");
  // -r takes the current folder as the program folder.
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    const char* name;
    std::vector<wxString> args;
    const char* editor;
    std::string title;
    std::string programPath;
    std::string programDir;
  } cases[] = {
      {"-r and a readable file", {"-r", given}, "given\n", given + " - Vorn", given, here},
      {"-r and a missing file", {"-r", given + "x"}, "", "Vorn", "", here},
      {"-r and a file with a zero byte", {"-r", zero}, "", "Vorn", "", here},
      {"-r and a named pipe", {"-r", pipe}, "", "Vorn", "", here},
      {"argument only begins with -r",
       {"-rx", given},
       "saved\n",
       saved + " - Vorn",
       saved,
       folder.path()},
      // As a file manager starts it: like -r.
      {"a lone file name", {given}, "given\n", given + " - Vorn", given, here},
      {"a lone file that cannot be read", {given + "x"}, "", "Vorn", "", here},
      {"-- and a file", {"--", given}, "given\n", given + " - Vorn", given, here},
      {"two file names", {given, saved}, "saved\n", saved + " - Vorn", saved, folder.path()},
      {"four arguments", {"-r", given, "x"}, "saved\n", saved + " - Vorn", saved, folder.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.asked.clear();
    start(c.args);
    EXPECT_EQ(frame->editor()->GetValue(), c.editor);
    EXPECT_EQ(frame->GetTitle(), c.title);
    EXPECT_EQ(frame->programFile().path(), c.programPath);
    EXPECT_EQ(frame->programFile().folder(), c.programDir);
    // Only the unreadable file is reported.
    EXPECT_EQ(prompter.asked.size(), c.programPath.empty() ? 1u : 0u);
    closeFrame(frame);
    frame = nullptr;
  }
}

TEST_F(FrameTest, SimulationMarker) {
  ::setenv("VORN_SIMULATED", "1", 1);
  start();
  ::unsetenv("VORN_SIMULATED");
  EXPECT_EQ(field(3), "Simulated generator");
}

// Exit and the close box both stop the poller and destroy the window (the
// index of the program run goes with it).
TEST_F(FrameTest, ExitAndCloseBoxTakeTheSamePath) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Exit");
    start();
    ASSERT_NE(frame->generator().programLines().lineStarts, nullptr);
    MyFrame* gone = frame;
    frame = nullptr;
    if (closeBox) {
      gone->Close();
    } else {
      sendCommand(gone, ID_EXIT);
    }
    EXPECT_TRUE(WaitFor([gone] { return !isTopLevel(gone); }));
  }
}

}  // namespace

namespace {

// The plot's labels stand apart ("1 Hz" and "0 s" meet at the corner), and
// the cursor at now is never drawn over the legend of rows A and B, at any
// moment of a run.
TEST_F(MainWindowTest, PlotLabelsAndCursorKeepApart) {
  FrequencyPlot* plot = frame->pages().frequencyPlot;
  plot->clear();
  plot->add(0, 1.0, 1000.0);
  plot->add(4, 10.0, 20000.0);
  for (const wxSize size : {wxSize(200, 90), wxSize(400, 200), wxSize(700, 300)}) {
    plot->SetClientSize(size);
    for (double now = 0; now <= 130; now += 0.25) {
      SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " at " << now << " s");
      plot->setNow(now, true);
      const std::vector<wxRect> labels = plot->labelRects();
      for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
          ASSERT_FALSE(labels[i].Intersects(labels[j])) << i << " and " << j;
      const wxRect cursor = plot->cursorRect();
      ASSERT_FALSE(cursor.IsEmpty());
      ASSERT_FALSE(cursor.Intersects(plot->legendRect()));
    }
  }
  plot->setNow(130, false);
  EXPECT_TRUE(plot->cursorRect().IsEmpty());
  plot->clear();
}

// A poll repaints only the strip that the cursor and the current points'
// marks leave and enter (and, for a new point, the lines from the last point
// on), the axes are not drawn anew for it, and what the strips leave on the
// screen is what a whole repaint of the plot draws: no old cursor or mark.
TEST_F(MainWindowTest, PlotRepaintsOnlyTheStripNowMovesThrough) {
  frame->pages().notebook->SetSelection(0);
  FrequencyPlot* plot = frame->pages().frequencyPlot;
  ASSERT_TRUE(WaitFor([&] { return plot->IsShownOnScreen(); }));
  const PlotArea area = plot->plotArea();
  // The cursor's pixels in the plot's column x, between the frame's edges
  // (at 0 s the frame's own edge is of its colour).
  auto cursorPixels = [&](int x) {
    const wxPoint top = plot->ClientToScreen(wxPoint(x, area.top + 1));
    return countColour({top.x, top.y, 1, area.height - 2}, 128, 128, 128);
  };
  auto image = [&] {
    const wxPoint origin = plot->ClientToScreen(wxPoint(0, 0));
    const wxSize size = plot->GetClientSize();
    return screenImage({origin.x, origin.y, size.x, size.y});
  };
  // Until 2 s the rows hold; then B changes with every poll, A for a while,
  // and B has a gap. The last of them puts the cursor under the legend.
  struct Poll {
    double seconds;
    std::optional<double> hzA, hzB;
  };
  std::vector<Poll> polls;
  for (double now = 0; now <= 9.75; now += 0.25) {
    const double a = now < 3 ? 1000 : now < 6 ? 1000 + now * 100 : 1500;
    const bool gap = now >= 4 && now < 5;
    polls.push_back({now, a, gap ? std::nullopt : std::optional<double>(now < 2 ? 50 : 50 + now)});
  }
  // An empty plot shown, then the first poll (its axes are drawn at the
  // next paint).
  auto start = [&] {
    const long draws = plot->bitmapDraws();
    plot->clear();
    EXPECT_TRUE(WaitFor([&] { return plot->bitmapDraws() > draws; }));
    plot->add(0, polls[0].hzA, polls[0].hzB);
    plot->setNow(0, true);
    return plot->bitmapDraws();
  };
  const long draws = start() + 1;
  ASSERT_TRUE(WaitFor([&] { return plot->bitmapDraws() == draws; }));
  plot->takeRefreshedArea();
  const int margin = 12;
  int shownX = plot->cursorRect().x;
  for (const Poll& poll : polls) {
    SCOPED_TRACE(testing::Message() << "at " << poll.seconds << " s");
    const std::size_t points = plot->trace().points().size();
    const double lastSeconds = plot->trace().points().back().seconds;
    plot->add(poll.seconds, poll.hzA, poll.hzB);
    plot->setNow(poll.seconds, true);
    const bool added = plot->trace().points().size() != points;
    const wxRect cursor = plot->cursorRect();
    const wxRect strip = plot->takeRefreshedArea();
    if (cursor.x == shownX && !added) {
      EXPECT_TRUE(strip.IsEmpty());
      continue;
    }
    EXPECT_TRUE(strip.Contains(cursor));
    const int lastX = plotX(lastSeconds, plotScale(plot->trace(), poll.seconds, true), area);
    EXPECT_GE(strip.GetLeft(), std::min(shownX, added ? lastX : shownX) - margin);
    EXPECT_LE(strip.GetRight(), cursor.x + margin);
    ASSERT_TRUE(WaitFor([&] {
      return cursorPixels(cursor.x) > 5 &&
             (cursor.x == shownX || shownX == area.left || cursorPixels(shownX) == 0);
    }));
    shownX = cursor.x;
  }
  EXPECT_EQ(plot->bitmapDraws(), draws);

  // The same plot drawn whole.
  const std::vector<unsigned long> stripped = image();
  ASSERT_FALSE(stripped.empty());
  const long waiting = start();
  for (const Poll& poll : polls) plot->add(poll.seconds, poll.hzA, poll.hzB);
  plot->setNow(polls.back().seconds, true);
  ASSERT_TRUE(WaitFor([&] { return plot->bitmapDraws() > waiting; }));
  EXPECT_TRUE(WaitFor([&] { return image() == stripped; }));
  plot->clear();
}

}  // namespace

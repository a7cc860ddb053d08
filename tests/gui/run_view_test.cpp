// The run view on the "Generator output" page: the progress bar follows the
// run's times and the plot draws rows A and B from the changed replies, in
// the real window against the simulated generator; and both sit beside the
// rows without covering their text.
#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <chrono>
#include <cmath>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/frequency_plot_ui.h"
#include "screen_pixels.h"
#include "sim_window.h"

namespace {

struct RunViewTest : SimWindowTest {
  static vornsim::RunStatus reply(std::uint32_t remaining, double hzA, double hzB) {
    vornsim::RunStatus r;
    r.totalTime = 8;
    r.remainingTime = remaining;
    r.line = 2;
    r.flags = 0;
    r.a = {true, hzA, 50.0};
    r.b = {true, hzB, 20.0};
    return r;
  }
  void run() {
    frame->editor()->SetValue("dwell 60\n1000\n");
    sendCommand(frame, ID_RUN);
  }
  bool progressIs(int permille, const wxString& text) {
    return WaitFor([&] {
      return frame->pages().runProgress->GetValue() == permille &&
             frame->pages().progressLabel->GetLabel() == text;
    });
  }
  ScreenRect plotOnScreen() const {
    const wxRect r = frame->pages().frequencyPlot->GetScreenRect();
    return {r.x, r.y, r.width, r.height};
  }
};

TEST_F(RunViewTest, ProgressAndPlotFollowTheRun) {
  sim.scriptStatus({reply(6, 1000, 50), reply(4, 1000, 50), reply(2, 2000, 50)});
  run();
  ASSERT_TRUE(progressIs(750, "75 %"));
  ASSERT_TRUE(WaitFor([&] { return frame->pages().frequencyPlot->trace().points().size() == 2; }));
  const auto& points = frame->pages().frequencyPlot->trace().points();
  EXPECT_FLOAT_EQ(points[0].logHz[0], 3.0f);
  EXPECT_FLOAT_EQ(points[1].logHz[0], static_cast<float>(std::log10(2000.0)));
  EXPECT_FLOAT_EQ(points[1].logHz[1], static_cast<float>(std::log10(50.0)));
  EXPECT_LT(points[0].seconds, points[1].seconds);

  // Drawn: both lines in their rows' colours.
  frame->pages().notebook->SetSelection(0);
  ASSERT_TRUE(WaitFor([&] { return countColour(plotOnScreen(), 0, 255, 255) > 20; }));
  EXPECT_GT(countColour(plotOnScreen(), 128, 255, 128), 20);

  // Replies that change only the times add no point.
  sim.scriptStatus({reply(1, 2000, 50), reply(0, 2000, 50)});
  ASSERT_TRUE(progressIs(1000, "100 %"));
  EXPECT_EQ(frame->pages().frequencyPlot->trace().points().size(), 2u);

  // No estimate: a moving bar with its text; the end of the program fills it.
  vornsim::RunStatus none = reply(0, 2000, 50), stopped = none;
  none.totalTime = 0;
  stopped.totalTime = 0;
  stopped.flags = 0x01;
  sim.scriptStatus({none, none, none, stopped});
  ASSERT_TRUE(WaitFor([&] { return frame->pages().progressLabel->GetLabel() == "no estimate"; }));
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }, std::chrono::seconds(3)));
  EXPECT_TRUE(progressIs(1000, "100 %"));
  // The stop's cleared rows end the lines; the plot stays to be looked at.
  EXPECT_EQ(frame->pages().frequencyPlot->trace().points().size(), 3u);

  // A new run starts an empty plot and bar.
  sim.clearStatusScript();
  sim.scriptStatus({reply(8, 500, 50)});
  run();
  ASSERT_TRUE(progressIs(0, "0 %"));
  ASSERT_TRUE(WaitFor([&] { return frame->pages().frequencyPlot->trace().points().size() == 1; }));
  EXPECT_FLOAT_EQ(frame->pages().frequencyPlot->trace().points()[0].logHz[0],
                  static_cast<float>(std::log10(500.0)));
}

// At the window's first size the plot and the bar take the room right of the
// rows: the rows' widest text fits left of them, the plot is as tall as the
// six rows, and the progress text is drawn whole.
TEST_F(RunViewTest, ViewSitsBesideTheRows) {
  frame->pages().notebook->SetSelection(0);
  ASSERT_TRUE(WaitFor([&] { return frame->pages().outputPage->IsShownOnScreen(); }));
  frame->pages().outputPage->Layout();
  wxStaticText* header = frame->pages().headerLabel;
  const wxFont font = header->GetFont();
  auto width = [&](const wxString& text) {
    wxCoord w = 0, h = 0;
    header->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    return w;
  };
  const wxRect plot = frame->pages().frequencyPlot->GetRect();
  for (const wxString& text :
       {wxString("Chan Frequency(HZ)   Duty(%)"), wxString("F    4294967.295        100.")}) {
    EXPECT_LE(header->GetPosition().x + width(text), plot.x) << text;
  }
  const wxRect rowA = frame->pages().channelLabels[0]->GetRect();
  const wxRect rowF = frame->pages().channelLabels[5]->GetRect();
  EXPECT_GE(plot.height, rowF.GetBottom() - rowA.GetTop());
  EXPECT_LE(plot.GetRight(), frame->pages().outputPage->GetClientSize().x);
  EXPECT_LE(frame->pages().runProgress->GetRect().GetBottom(),
            frame->pages().timeLabel->GetRect().GetTop());

  // Its hint, drawn before the first run.
  EXPECT_TRUE(WaitFor([&] { return countColour(plotOnScreen(), 200, 200, 200) > 50; }));

  wxStaticText* text = frame->pages().progressLabel;
  text->SetLabel("no estimate");
  wxCoord w = 0, h = 0;
  const wxFont textFont = text->GetFont();
  text->GetTextExtent("no estimate", &w, &h, nullptr, nullptr, &textFont);
  EXPECT_GE(text->GetSize().x, w);
  EXPECT_GE(text->GetSize().y, h);
}

}  // namespace

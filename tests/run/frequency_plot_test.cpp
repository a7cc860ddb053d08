// The frequency plot's points, axes and line pixels, and the run's progress.
#include "run/frequency_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "run/run_progress.h"

namespace {

TEST(FrequencyTrace, KeepsOnlyPointsThatShowSomethingNew) {
  FrequencyTrace trace;
  trace.add(0.0, 1000.0, std::nullopt);
  trace.add(0.25, 1000.0, std::nullopt);  // the same: the line holds
  trace.add(0.5, 1000.0, 10.0);
  trace.add(0.75, std::nullopt, std::nullopt);
  trace.add(1.0, std::nullopt, std::nullopt);
  ASSERT_EQ(trace.points().size(), 3u);
  EXPECT_FLOAT_EQ(trace.points()[0].logHz[0], 3.0f);
  EXPECT_TRUE(std::isnan(trace.points()[0].logHz[1]));
  EXPECT_DOUBLE_EQ(trace.points()[1].seconds, 0.5);
  EXPECT_TRUE(std::isnan(trace.points()[2].logHz[0]));
  trace.clear();
  EXPECT_TRUE(trace.empty());
}

TEST(PlotScale, SpansTheRunAndDecadesAroundItsValues) {
  FrequencyTrace trace;
  PlotScale scale = plotScale(trace);
  EXPECT_EQ(scale.seconds, 10.0);
  EXPECT_EQ(scale.lowDecade, 0);
  EXPECT_EQ(scale.highDecade, 3);

  trace.add(2.0, 1000.0, std::nullopt);  // on a decade: room on both sides
  scale = plotScale(trace);
  EXPECT_EQ(scale.seconds, 10.0);
  EXPECT_EQ(scale.lowDecade, 2);
  EXPECT_EQ(scale.highDecade, 4);

  trace.add(30.5, 50.0, 5000.0);
  scale = plotScale(trace);
  EXPECT_EQ(scale.seconds, 30.5);
  EXPECT_EQ(scale.lowDecade, 1);
  EXPECT_EQ(scale.highDecade, 4);
}

// While the run goes on, the time axis reaches ahead of now in steps, so
// that the cursor moves along it; a run that ended spans exactly its time.
TEST(PlotScale, FollowsNowWhileTheRunGoesOn) {
  FrequencyTrace trace;
  trace.add(1.0, 1000.0, std::nullopt);
  const std::pair<double, double> spans[] = {{0, 10},   {9.5, 10},  {10.5, 20},   {45, 60},
                                             {61, 120}, {400, 600}, {3599, 3600}, {3601, 7200}};
  for (const auto& [now, span] : spans) EXPECT_EQ(plotScale(trace, now, true).seconds, span) << now;
  EXPECT_EQ(plotScale(trace, 45, false).seconds, 45.0);
  EXPECT_EQ(plotScale(trace, 0.5, false).seconds, 10.0);
}

TEST(PlotAxes, TicksAndTheirLabels) {
  auto labels = [](const std::vector<AxisTick>& ticks) {
    std::vector<std::string> texts;
    for (const AxisTick& tick : ticks) texts.push_back(tick.label);
    return texts;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(labels(timeTicks(10)), (Texts{"0 s", "2 s", "4 s", "6 s", "8 s", "10 s"}));
  EXPECT_EQ(labels(timeTicks(45)), (Texts{"0 s", "10 s", "20 s", "30 s", "40 s"}));
  EXPECT_EQ(labels(timeTicks(600)), (Texts{"0 min", "2 min", "4 min", "6 min", "8 min", "10 min"}));
  EXPECT_EQ(labels(timeTicks(5400)),
            (Texts{"0 min", "15 min", "30 min", "45 min", "1 h", "1:15 h", "1:30 h"}));
  EXPECT_EQ(labels(timeTicks(86400)),
            (Texts{"0 min", "4 h", "8 h", "12 h", "16 h", "20 h", "24 h"}));

  const std::pair<int, const char*> hertz[] = {{-2, "0.01 Hz"}, {-1, "0.1 Hz"}, {0, "1 Hz"},
                                               {2, "100 Hz"},   {3, "1 kHz"},   {5, "100 kHz"},
                                               {6, "1 MHz"},    {9, "1 GHz"},   {11, "100 GHz"}};
  for (const auto& [decade, text] : hertz) EXPECT_EQ(hertzText(decade), text);
  // Ten decades, at most four labels: every third decade is labelled.
  EXPECT_EQ(labels(decadeTicks(0, 9, 4)),
            (Texts{"1 Hz", "", "", "1 kHz", "", "", "1 MHz", "", "", "1 GHz"}));
  EXPECT_EQ(labels(decadeTicks(2, 4, 8)), (Texts{"100 Hz", "1 kHz", "10 kHz"}));
}

// A plot of 101 by 101 pixels over 10 s and 1 Hz to 100 Hz: a pixel per
// 0.1 s across, a pixel per 0.02 decades up.
struct TraceLinesTest : ::testing::Test {
  PlotScale scale{10.0, 0, 2};
  PlotArea area{0, 0, 101, 101};
  FrequencyTrace trace;
  using Line = std::vector<PlotPixel>;
  std::vector<Line> lines(int row) const { return traceLines(trace, row, scale, area); }
};

TEST_F(TraceLinesTest, StepsHoldTheirValueAndGapsBreakTheLine) {
  trace.add(0.0, 10.0, std::nullopt);  // y 50
  trace.add(5.0, 100.0, 1.0);          // step up at x 50; row B starts at the bottom
  trace.add(7.0, std::nullopt, 1.0);   // row A shows nothing from x 70
  trace.add(8.0, 1.0, std::nullopt);   // and comes back at the bottom
  EXPECT_EQ(lines(0), (std::vector<Line>{{{0, 50}, {50, 50}, {50, 0}, {70, 0}}, {{80, 100}}}));
  EXPECT_EQ(lines(1), (std::vector<Line>{{{50, 100}, {80, 100}}}));
  EXPECT_EQ(currentPoint(trace, 0, scale, area), (PlotPixel{80, 100}));
  EXPECT_EQ(currentPoint(trace, 1, scale, area), std::nullopt);
  EXPECT_EQ(lines(2), std::vector<Line>{});

  // Now, later than the last point: the value that holds is drawn up to it,
  // and the current point stands there; a row that shows nothing stays so.
  EXPECT_EQ(traceLines(trace, 0, scale, area, 9.5),
            (std::vector<Line>{{{0, 50}, {50, 50}, {50, 0}, {70, 0}}, {{80, 100}, {95, 100}}}));
  EXPECT_EQ(currentPoint(trace, 0, scale, area, 9.5), (PlotPixel{95, 100}));
  EXPECT_EQ(traceLines(trace, 1, scale, area, 9.5), lines(1));
}

TEST_F(TraceLinesTest, ManyPointsInOneColumnBecomeOneStroke) {
  // 100 000 points over 10 s: about a thousand per pixel column, swinging
  // between 1 Hz and 100 Hz, with a short gap inside each column.
  for (int i = 0; i < 100000; ++i) {
    const double seconds = i * 1e-4;
    if (i % 1000 == 200) {
      trace.add(seconds, std::nullopt, std::nullopt);
    } else {
      trace.add(seconds, i % 2 ? 100.0 : 1.0, 10.0);
    }
  }
  const std::vector<Line> a = lines(0);
  ASSERT_EQ(a.size(), 1u);  // no gap reaches into the next pixel column
  EXPECT_LE(a[0].size(), 4u * 101);
  // Each column's stroke still reaches both extremes.
  for (const int x : {0, 37, 99}) {
    bool top = false, bottom = false;
    for (const PlotPixel& p : a[0]) {
      top = top || (p.x == x && p.y == 0);
      bottom = bottom || (p.x == x && p.y == 100);
    }
    EXPECT_TRUE(top && bottom) << x;
  }
  const std::vector<Line> b = lines(1);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], (Line{{0, 50}, {100, 50}}));
}

TEST(RunProgress, ElapsedOfTotal) {
  struct Case {
    std::uint32_t total, remaining;
    RunProgress::Kind kind;
    int permille;
    const char* text;
  };
  using Kind = RunProgress::Kind;
  const Case cases[] = {
      {0, 0, Kind::NoEstimate, 0, "no estimate"},
      {0, 5, Kind::NoEstimate, 0, "no estimate"},
      {100, 50, Kind::Estimate, 500, "50 %"},
      {3, 1, Kind::Estimate, 666, "66 %"},
      {100, 100, Kind::Estimate, 0, "0 %"},
      {100, 150, Kind::Estimate, 0, "0 %"},  // more remaining than total
      {100, 0, Kind::Estimate, 1000, "100 %"},
      {4294967295u, 1, Kind::Estimate, 999, "99 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " " + std::to_string(c.remaining));
    const RunProgress progress = progressOf(c.total, c.remaining);
    EXPECT_EQ(progress.kind, c.kind);
    EXPECT_EQ(progress.permille, c.permille);
    EXPECT_EQ(progress.text, c.text);
  }
  EXPECT_EQ(stoppedProgress().kind, Kind::Stopped);
  EXPECT_EQ(finishedProgress().permille, 1000);
  EXPECT_EQ(finishedProgress().text, "100 %");
}

}  // namespace

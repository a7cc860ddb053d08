// The plot of rows A and B on the "Generator output" page: the frequencies
// the monitored run showed, against the seconds since it started, on a log
// scale. Here are the points, the axes and the pixels of the lines; the
// window only draws them. No toolkit code here.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PlotPoint {
  double seconds = 0;
  float logHz[2] = {};  // log10 of rows A and B; NaN where the row showed none
};

class FrequencyTrace {
 public:
  void clear() { points_.clear(); }
  // The values of rows A and B at seconds since the run started. A point that
  // shows the same as the last one is not kept: the line holds its value.
  void add(double seconds, std::optional<double> hzA, std::optional<double> hzB);
  const std::vector<PlotPoint>& points() const { return points_; }
  bool empty() const { return points_.empty(); }

 private:
  std::vector<PlotPoint> points_;
};

// What the axes span: 0 to seconds, and whole decades of hertz.
struct PlotScale {
  double seconds = 10;
  int lowDecade = 0;  // 10^low Hz at the bottom
  int highDecade = 3;
};
// Up to the last point, or to untilSeconds when that is later (the run's
// "now"), at least 10 s; decades around every value with a little room, so
// that a value on a decade does not lie on the frame. growing: the run goes
// on, and the time axis reaches ahead of now to the next of 10, 20 and 30 s,
// 1, 2, 5, 10, 20 and 30 min, then whole hours, so that it is drawn anew
// only now and then while a cursor moves along it.
PlotScale plotScale(const FrequencyTrace& trace, double untilSeconds = 0, bool growing = false);

struct AxisTick {
  double value = 0;  // seconds, or the decade
  std::string label;
};
// Ticks every 1, 2, 5, 10, 15 or 30 s, or whole minutes or hours, at most six
// after 0: "0 s", "30 s", "2 min", "1 h", "1:30 h".
std::vector<AxisTick> timeTicks(double seconds);
// One tick per decade from low to high, labelled every so many decades that
// at most maxLabels are labelled: "1 Hz", "10 kHz", "0.1 Hz".
std::vector<AxisTick> decadeTicks(int lowDecade, int highDecade, int maxLabels);
std::string hertzText(int decade);

struct PlotPixel {
  int x = 0, y = 0;
  bool operator==(const PlotPixel& other) const { return x == other.x && y == other.y; }
};
struct PlotArea {
  int left = 0, top = 0, width = 1, height = 1;
};

int plotX(double seconds, const PlotScale& scale, const PlotArea& area);
int plotY(float logHz, const PlotScale& scale, const PlotArea& area);

// The step line of row 0 (A) or 1 (B): each value holds until the next point,
// and the last one up to untilSeconds when that is later (it still holds
// now). A row that showed no value breaks the line. Points that fall into
// the same pixel column are drawn as one vertical stroke, so a line has at
// most a few points per column however long the run.
std::vector<std::vector<PlotPixel>> traceLines(const FrequencyTrace& trace, int row,
                                               const PlotScale& scale, const PlotArea& area,
                                               double untilSeconds = 0);
// The current point of a row, when it shows a value at the last point: at
// the last point, or at untilSeconds when that is later.
std::optional<PlotPixel> currentPoint(const FrequencyTrace& trace, int row, const PlotScale& scale,
                                      const PlotArea& area, double untilSeconds = 0);

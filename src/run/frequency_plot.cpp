// Points, axes and pixels of the frequency plot.
#include "run/frequency_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Turns readings of two rows into log10 points, picks axes that hold them and reduces the points
// to pixel polylines. A reading that repeats the last point is dropped, so a point's value holds
// until the next point, and drawing needs the present time from the caller. plotScale comes first:
// plotX, plotY, traceLines and currentPoint must get the same scale and area, or lines, marks and
// grid do not line up. NaN stands for a row without a value throughout.
constexpr float NONE = std::numeric_limits<float>::quiet_NaN();

float logOf(std::optional<double> hz) {
  return hz ? static_cast<float>(std::log10(*hz)) : NONE;
}

// NaN is unequal even to itself. Without the first test a row that stays empty would look changed
// at every reading, and add would keep them all.
bool same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// One pixel column of a line: where it came in, how far it went up and
// down, and where it left.
struct Column {
  // low and high are screen rows, so low is the upper end of the stroke.
  int x = 0, entry = 0, low = 0, high = 0, exit = 0;
};

int sign(int value) {
  return (value > 0) - (value < 0);
}

void addVertex(std::vector<PlotPixel>& line, PlotPixel pixel) {
  if (!line.empty() && line.back() == pixel) return;
  if (line.size() >= 2) {
    // Onwards in the same direction along the same row or column: the last
    // vertex is no corner.
    PlotPixel& last = line.back();
    const PlotPixel& before = line[line.size() - 2];
    // With (0,5), (3,5) and a new (7,5), the middle vertex moves to (7,5). The signs must agree:
    // in a column going 5, 2, 9 the 2 is a turning point, and dropping it would cut off the peak.
    const bool alongRow = before.y == last.y && last.y == pixel.y &&
                          sign(last.x - before.x) == sign(pixel.x - last.x);
    const bool alongColumn = before.x == last.x && last.x == pixel.x &&
                             sign(last.y - before.y) == sign(pixel.y - last.y);
    if (alongRow || alongColumn) {
      last = pixel;
      return;
    }
  }
  line.push_back(pixel);
}

void flush(std::vector<PlotPixel>& line, const Column& c) {
  // Screen y grows downwards. The stroke first reaches the extreme away from
  // where it leaves, then the other one, then leaves.
  addVertex(line, {c.x, c.entry});
  // Entry 5, low 2, high 9 and exit 4 give 5, 9, 2, 4. A flat column gives one vertex, as
  // addVertex drops repeats.
  if (c.exit <= c.entry) {
    addVertex(line, {c.x, c.high});
    addVertex(line, {c.x, c.low});
  } else {
    addVertex(line, {c.x, c.low});
    addVertex(line, {c.x, c.high});
  }
  addVertex(line, {c.x, c.exit});
}

}  // namespace

void FrequencyTrace::add(double seconds, std::optional<double> hzA, std::optional<double> hzB) {
  PlotPoint point;
  point.seconds = seconds;
  point.logHz[0] = logOf(hzA);
  point.logHz[1] = logOf(hzB);
  if (!points_.empty()) {
    const PlotPoint& last = points_.back();
    if (same(last.logHz[0], point.logHz[0]) && same(last.logHz[1], point.logHz[1])) return;
  }
  points_.push_back(point);
}

namespace {

// The time axis of a run that goes on: the next of these at or after now.
double growingSpan(double seconds) {
  static const double SPANS[] = {10, 20, 30, 60, 120, 300, 600, 1200, 1800, 3600};
  for (const double span : SPANS)
    if (seconds <= span) return span;
  // Past an hour the axis grows by whole hours: 3700 s gives 7200.
  return 3600 * std::ceil(seconds / 3600);
}

}  // namespace

PlotScale plotScale(const FrequencyTrace& trace, double untilSeconds, bool growing) {
  PlotScale scale;
  float low = std::numeric_limits<float>::infinity();
  // The bounds start crossed, so low <= high holds below only if some row had a value; otherwise
  // the default decades stay.
  float high = -low;
  for (const PlotPoint& point : trace.points()) {
    for (const float value : point.logHz) {
      if (std::isnan(value)) continue;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  double until = untilSeconds;
  if (!trace.empty()) until = std::max(until, trace.points().back().seconds);
  scale.seconds = growing ? growingSpan(until) : std::max(10.0, until);
  if (low <= high) {
    // 1000 Hz has the log 3: 2.95 goes down to 2 and 3.05 up to 4, so the value lies mid-scale.
    scale.lowDecade = static_cast<int>(std::floor(low - 0.05f));
    scale.highDecade = static_cast<int>(std::ceil(high + 0.05f));
  }
  return scale;
}

std::vector<AxisTick> timeTicks(double seconds) {
  static const double STEPS[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
  double step = 0;
  for (const double candidate : STEPS) {
    // The first step that needs at most six intervals wins: 90 s is 9 steps of 10 but 6 of 15, so
    // 15.
    if (seconds / candidate <= 6) {
      step = candidate;
      break;
    }
  }
  // Beyond six hours no listed step is enough: 30000 s gives steps of two hours.
  if (step == 0) step = 3600 * std::ceil(seconds / 3600 / 6);
  std::vector<AxisTick> ticks;
  for (double t = 0; t <= seconds + 1e-9; t += step) {
    const long whole = std::lround(t);
    char text[32];
    if (step < 60) {
      // Whole hours are tested before the rest, with 0 left out so that it reads "0 min"; 5400 s
      // falls through to "1:30 h".
      std::snprintf(text, sizeof text, "%ld s", whole);
    } else if (whole % 3600 == 0 && whole != 0) {
      std::snprintf(text, sizeof text, "%ld h", whole / 3600);
    } else if (whole < 3600) {
      std::snprintf(text, sizeof text, "%ld min", whole / 60);
    } else {
      std::snprintf(text, sizeof text, "%ld:%02ld h", whole / 3600, (whole % 3600) / 60);
    }
    ticks.push_back({t, text});
  }
  return ticks;
}

std::string hertzText(int decade) {
  if (decade < 0) {
    std::string text = "0.";
    for (int i = -1; i > decade; --i) text += '0';
    return text + "1 Hz";
  }
  static const char* const UNITS[] = {"Hz", "kHz", "MHz", "GHz"};
  // Decade 5 is unit 1 with two zeros, "100 kHz". Above GHz the unit stays and the zeros grow:
  // decade 12 is "1000 GHz".
  const int unit = std::min(decade / 3, 3);
  std::string text = "1";
  for (int i = unit * 3; i < decade; ++i) text += '0';
  return text + " " + UNITS[unit];
}

std::vector<AxisTick> decadeTicks(int lowDecade, int highDecade, int maxLabels) {
  const int count = highDecade - lowDecade + 1;
  // Division rounded up: 7 decades with 3 labels allowed gives every third. The others keep a tick
  // with an empty label, so their grid lines are still drawn.
  const int every = std::max(1, (count + std::max(1, maxLabels) - 1) / std::max(1, maxLabels));
  std::vector<AxisTick> ticks;
  for (int decade = lowDecade; decade <= highDecade; ++decade)
    ticks.push_back({static_cast<double>(decade),
                     (decade - lowDecade) % every == 0 ? hertzText(decade) : std::string()});
  return ticks;
}

int plotX(double seconds, const PlotScale& scale, const PlotArea& area) {
  const double share = std::clamp(seconds / scale.seconds, 0.0, 1.0);
  return area.left + static_cast<int>(std::lround(share * (area.width - 1)));
}

int plotY(float logHz, const PlotScale& scale, const PlotArea& area) {
  // At least 1, so that equal decades do not divide by zero.
  const double span = std::max(1, scale.highDecade - scale.lowDecade);
  const double share = std::clamp((logHz - scale.lowDecade) / span, 0.0, 1.0);
  return area.top + area.height - 1 - static_cast<int>(std::lround(share * (area.height - 1)));
}

std::vector<std::vector<PlotPixel>> traceLines(const FrequencyTrace& trace, int row,
                                               const PlotScale& scale, const PlotArea& area,
                                               double untilSeconds) {
  std::vector<std::vector<PlotPixel>> lines;
  if (row < 0 || row > 1) return lines;
  std::vector<PlotPixel> line;
  // The column still being gathered; it reaches the line only through flush, once a point falls
  // into another column or the points end.
  Column column;
  bool open = false;  // a line is being drawn
  bool gap = false;   // the row showed no value since the column's last point
  int gapX = 0;       // where the gap began
  for (const PlotPoint& point : trace.points()) {
    const int x = plotX(point.seconds, scale, area);
    const float value = point.logHz[row];
    if (std::isnan(value)) {
      // Only the first empty point of a gap sets where the line stops.
      if (open && !gap) {
        gap = true;
        gapX = x;
      }
      continue;
    }
    const int y = plotY(value, scale, area);
    if (open && x == column.x) {
      // Within one pixel column even across a short gap: one stroke.
      column.low = std::min(column.low, y);
      column.high = std::max(column.high, y);
      column.exit = y;
      gap = false;
      continue;
    }
    // After leaving a column at y 40, a value at y 25 makes a column with entry 40, low 25, high
    // 40 and exit 25, so the line runs across at 40 and then steps up.
    if (open) {
      flush(line, column);
      if (gap) {
        // The last value held until the gap; the line starts again here.
        addVertex(line, {gapX, column.exit});
        lines.push_back(std::move(line));
        // A moved-from vector has no specified content, so it is emptied before reuse.
        line.clear();
        column = {x, y, y, y, y};
      } else {
        // The last value held until now, then the step.
        column = {x, column.exit, std::min(column.exit, y), std::max(column.exit, y), y};
      }
    } else {
      column = {x, y, y, y, y};
      open = true;
    }
    gap = false;
  }
  // The last column is still pending here. With untilSeconds left at 0 the line ends at the last
  // point, and a caller can add the held stretch itself without rebuilding the lines.
  if (open) {
    flush(line, column);
    if (gap) {
      addVertex(line, {gapX, column.exit});
    } else if (untilSeconds > trace.points().back().seconds) {
      // The last value still holds.
      addVertex(line, {plotX(untilSeconds, scale, area), column.exit});
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<PlotPixel> currentPoint(const FrequencyTrace& trace, int row, const PlotScale& scale,
                                      const PlotArea& area, double untilSeconds) {
  if (trace.empty() || row < 0 || row > 1) return std::nullopt;
  const PlotPoint& last = trace.points().back();
  // Only the last point counts: a row that is empty there has no current point, whatever it showed
  // before.
  if (std::isnan(last.logHz[row])) return std::nullopt;
  return PlotPixel{plotX(std::max(last.seconds, untilSeconds), scale, area),
                   plotY(last.logHz[row], scale, area)};
}

// Drawing of the frequency plot.
#include "run/frequency_plot_ui.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const wxColour BACKGROUND(0, 0, 0);
const wxColour GRID(60, 60, 60);
const wxColour FRAME(128, 128, 128);
const wxColour TEXT(200, 200, 200);

wxFont plotFont() {
  return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
}

bool sameScale(const PlotScale& a, const PlotScale& b) {
  return a.seconds == b.seconds && a.lowDecade == b.lowDecade && a.highDecade == b.highDecade;
}

}  // namespace

FrequencyPlot::FrequencyPlot(wxWindow* parent, const wxColour& colourA, const wxColour& colourB)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
               "frequencyPlot"),
      colours_{colourA, colourB} {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(plotFont());
  measure();
  SetMinSize(FromDIP(wxSize(160, 80)));
  Bind(wxEVT_PAINT, &FrequencyPlot::onPaint, this);
  Bind(wxEVT_SIZE, &FrequencyPlot::onSize, this);
  Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
    measure();
    refreshAll();
    event.Skip();
  });
}

void FrequencyPlot::measure() {
  // Measured once: a poll asks for the plot's area and legend, and a
  // measure of text costs more than the rest of a cursor's move.
  GetTextExtent("100 kHz", &metrics_.labelWidth, &metrics_.labelHeight);
  metrics_.charHeight = GetCharHeight();
  metrics_.nameWidth[0] = GetTextExtent("A").x;
  metrics_.nameWidth[1] = GetTextExtent("B").x;
  metrics_.margin = FromDIP(4) + FromDIP(2) + 3;
}

void FrequencyPlot::clear() {
  trace_.clear();
  now_ = 0;
  running_ = false;
  ++version_;
  refreshAll();
}

void FrequencyPlot::setNow(double seconds, bool running) {
  if (seconds < now_) seconds = now_;
  now_ = seconds;
  running_ = running;
  refreshChanged();
}

void FrequencyPlot::add(double seconds, std::optional<double> hzA, std::optional<double> hzB) {
  const std::size_t before = trace_.points().size();
  trace_.add(seconds, hzA, hzB);
  if (trace_.points().size() == before) return;
  ++version_;
  refreshChanged();
}

void FrequencyPlot::refreshAll() {
  shown_.valid = false;
  refreshed_ = wxRect(GetClientSize());
  Refresh(false);
}

void FrequencyPlot::refreshChanged() {
  const PlotArea area = plotArea();
  Shown now;
  now.valid = true;
  now.size = GetClientSize();
  now.scale = plotScale(trace_, now_, running_);
  now.running = running_;
  now.empty = trace_.empty();
  now.version = version_;
  now.nowX = plotX(now_, now.scale, area);
  now.lastX = now.empty ? now.nowX : plotX(trace_.points().back().seconds, now.scale, area);
  const Shown before = shown_;
  if (!before.valid || before.size != now.size || !sameScale(before.scale, now.scale) ||
      before.running != now.running || before.empty != now.empty) {
    refreshAll();
    shown_ = now;
    return;
  }
  shown_ = now;
  // A move of less than a pixel shows nothing new.
  if (before.version == now.version && before.nowX == now.nowX) return;
  // What moves with now lies between the cursor as it was and as it is. A
  // point is added at the end: the lines change from where the last point
  // was (a value held since then now steps) to the new one.
  int from = std::min(before.nowX, now.nowX);
  int to = std::max(before.nowX, now.nowX);
  if (before.version != now.version) {
    from = std::min({from, before.lastX, now.lastX});
    to = std::max({to, before.lastX, now.lastX});
  }
  const int margin = metrics_.margin;
  const wxRect strip =
      wxRect(from - margin, 0, to - from + 2 * margin + 1, now.size.y).Intersect(wxRect(now.size));
  refreshed_.Union(strip);
  RefreshRect(strip, false);
}

wxRect FrequencyPlot::takeRefreshedArea() {
  const wxRect area = refreshed_;
  refreshed_ = wxRect();
  return area;
}

void FrequencyPlot::onSize(wxSizeEvent& event) {
  refreshAll();
  event.Skip();
}

PlotArea FrequencyPlot::plotArea() const {
  const wxSize size = GetClientSize();
  const int labelWidth = metrics_.labelWidth, labelHeight = metrics_.labelHeight;
  PlotArea area;
  area.left = labelWidth + 6;
  area.top = labelHeight / 2 + 2;
  area.width = std::max(1, size.x - area.left - 8);
  area.height = std::max(1, size.y - area.top - labelHeight - 5);
  return area;
}

std::vector<FrequencyPlot::Label> FrequencyPlot::axisLabels(const PlotArea& area,
                                                            const PlotScale& scale) const {
  std::vector<Label> labels;
  const int bottom = area.top + area.height - 1;
  const int labelHeight = metrics_.charHeight;
  // Decades up the side, labelled as often as their height allows; none
  // reaches below the frame, where the seconds are.
  const int maxLabels = std::max(2, area.height / std::max(1, labelHeight + 2));
  for (const AxisTick& tick : decadeTicks(scale.lowDecade, scale.highDecade, maxLabels)) {
    if (tick.label.empty()) continue;
    const int y = plotY(static_cast<float>(tick.value), scale, area);
    const wxSize extent = GetTextExtent(tick.label);
    const int top = std::max(0, std::min(y - extent.y / 2, bottom - extent.y));
    labels.push_back({tick.label, wxRect(wxPoint(area.left - 4 - extent.x, top), extent)});
  }
  // Seconds along the bottom, the first no further left than the frame.
  for (const AxisTick& tick : timeTicks(scale.seconds)) {
    const int x = plotX(tick.value, scale, area);
    const wxSize extent = GetTextExtent(tick.label);
    const int left =
        std::clamp(x - extent.x / 2, area.left - 2, std::max(0, GetClientSize().x - extent.x));
    const wxRect box(wxPoint(left, bottom + 3), extent);
    // In a narrow plot a label pushed in from the edge would cover its
    // neighbour: it is left out rather than drawn over another.
    const wxRect spaced = wxRect(box).Inflate(2, 0);
    const bool covers = std::any_of(labels.begin(), labels.end(), [&](const Label& other) {
      return other.box.Intersects(spaced);
    });
    if (!covers) labels.push_back({tick.label, box});
  }
  return labels;
}

std::vector<wxRect> FrequencyPlot::labelRects() const {
  std::vector<wxRect> rects;
  for (const Label& label : axisLabels(plotArea(), plotScale(trace_, now_, running_)))
    rects.push_back(label.box);
  return rects;
}

wxRect FrequencyPlot::legendRect() const {
  const PlotArea area = plotArea();
  const int right = area.left + area.width - 1;
  const int width = metrics_.nameWidth[0] + metrics_.nameWidth[1] + 12;
  return wxRect(right - 4 - width, area.top + 2, width, metrics_.charHeight);
}

wxRect FrequencyPlot::cursorRect() const {
  if (!running_) return wxRect();
  const PlotArea area = plotArea();
  const int x = plotX(now_, plotScale(trace_, now_, running_), area);
  const int bottom = area.top + area.height;
  const wxRect legend = legendRect().Inflate(2);
  const int top =
      x >= legend.GetLeft() && x <= legend.GetRight() ? legend.GetBottom() + 1 : area.top;
  return wxRect(x, top, 1, bottom - top + 1);
}

void FrequencyPlot::drawBitmap(const PlotArea& area, const PlotScale& scale) {
  const wxSize size = GetClientSize();
  const bool waiting = trace_.empty() && !running_;
  if (bitmapValid_ && bitmapSize_ == size && sameScale(bitmapScale_, scale) &&
      bitmapWaiting_ == waiting)
    return;
  if (!bitmap_.IsOk() || bitmapSize_ != size)
    bitmap_.CreateWithDIPSize(wxSize(std::max(1, size.x), std::max(1, size.y)),
                              GetDPIScaleFactor());
  bitmapValid_ = true;
  bitmapSize_ = size;
  bitmapScale_ = scale;
  bitmapWaiting_ = waiting;
  ++bitmapDraws_;

  wxMemoryDC dc(bitmap_);
  dc.SetBackground(wxBrush(BACKGROUND));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(TEXT);
  const int right = area.left + area.width - 1;
  const int bottom = area.top + area.height - 1;

  // The grid: decades up the side, seconds along the bottom.
  dc.SetPen(wxPen(GRID));
  const int maxLabels = std::max(2, area.height / std::max(1, metrics_.charHeight + 2));
  for (const AxisTick& tick : decadeTicks(scale.lowDecade, scale.highDecade, maxLabels)) {
    const int y = plotY(static_cast<float>(tick.value), scale, area);
    dc.DrawLine(area.left, y, right + 1, y);
  }
  for (const AxisTick& tick : timeTicks(scale.seconds)) {
    const int x = plotX(tick.value, scale, area);
    dc.DrawLine(x, area.top, x, bottom + 1);
  }
  for (const Label& label : axisLabels(area, scale))
    dc.DrawText(label.text, label.box.GetPosition());
  dc.SetPen(wxPen(FRAME));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(area.left, area.top, area.width, area.height);

  if (waiting) {
    // On one line where it fits, else on two.
    const wxString whole = "Rows A and B are plotted during a monitored run";
    std::vector<wxString> lines{whole};
    if (dc.GetTextExtent(whole).x > area.width - 8)
      lines = {"Rows A and B are plotted", "during a monitored run"};
    const int lineHeight = dc.GetCharHeight();
    int y = area.top + std::max(0, (area.height - lineHeight * static_cast<int>(lines.size())) / 2);
    for (const wxString& line : lines) {
      const int width = dc.GetTextExtent(line).x;
      dc.DrawText(line, area.left + std::max(0, (area.width - width) / 2), y);
      y += lineHeight;
    }
  }
}

void FrequencyPlot::drawTrace(wxDC& dc, const PlotArea& area, const PlotScale& scale,
                              const wxRect& box) {
  if (trace_.empty() && !running_) return;
  if (!linesValid_ || linesVersion_ != version_ || linesSize_ != GetClientSize() ||
      !sameScale(linesScale_, scale)) {
    for (int row = 0; row < 2; ++row) lines_[row] = traceLines(trace_, row, scale, area);
    linesValid_ = true;
    linesVersion_ = version_;
    linesSize_ = GetClientSize();
    linesScale_ = scale;
  }
  const int nowX = plotX(now_, scale, area);
  if (running_) {
    // Now: where the lines have got to.
    dc.SetPen(wxPen(FRAME, 1, wxPENSTYLE_SHORT_DASH));
    const wxRect cursor = cursorRect();
    dc.DrawLine(cursor.x, cursor.y, cursor.x, cursor.GetBottom());
  }
  // Only the vertices that reach into the part repainted: a line's columns
  // go left to right, and one vertex beyond each side keeps its stroke.
  const int left = box.GetLeft() - 3, right = box.GetRight() + 3;
  const auto byX = [](const PlotPixel& pixel, int x) { return pixel.x < x; };
  std::vector<wxPoint> points;
  for (int row = 0; row < 2; ++row) {
    dc.SetPen(wxPen(colours_[row], FromDIP(2)));
    const std::vector<std::vector<PlotPixel>>& lines = lines_[row];
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::vector<PlotPixel>& line = lines[n];
      points.clear();
      // The last value still holds until now.
      const bool holds = n + 1 == lines.size() && !std::isnan(trace_.points().back().logHz[row]) &&
                         nowX > line.back().x;
      const int end = holds ? nowX : line.back().x;
      if (end < left || line.front().x > right) continue;
      auto first = std::lower_bound(line.begin(), line.end(), left, byX);
      if (first != line.begin()) --first;
      auto last = std::lower_bound(first, line.end(), right + 1, byX);
      if (last != line.end()) ++last;
      for (auto it = first; it != last; ++it) points.emplace_back(it->x, it->y);
      if (holds && last == line.end()) points.emplace_back(nowX, line.back().y);
      if (line.size() == 1 && points.size() == 1) {
        dc.DrawPoint(points[0]);
      } else if (points.size() > 1) {
        dc.DrawLines(static_cast<int>(points.size()), points.data());
      }
    }
    if (const auto point = currentPoint(trace_, row, scale, area, now_)) {
      dc.SetBrush(wxBrush(colours_[row]));
      dc.SetPen(wxPen(BACKGROUND));
      const int radius = FromDIP(4);
      dc.DrawCircle(point->x, point->y, radius);
    }
  }
  // Which line is which, in the rows' colours.
  const wxRect legend = legendRect();
  if (!legend.Intersects(box)) return;
  // Through the graphics context where there is one: the device context
  // would measure each text again after drawing it, which costs more than
  // the drawing.
  wxGraphicsContext* const context = dc.GetGraphicsContext();
  if (!context) dc.SetFont(GetFont());
  int x = legend.GetRight() + 1;
  for (int row = 1; row >= 0; --row) {
    x -= metrics_.nameWidth[row] + 6;
    const wxString name = row == 0 ? "A" : "B";
    if (context) {
      context->SetFont(GetFont(), colours_[row]);
      context->DrawText(name, x, legend.y);
    } else {
      dc.SetTextForeground(colours_[row]);
      dc.DrawText(name, x, legend.y);
    }
  }
}

void FrequencyPlot::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const PlotArea area = plotArea();
  const PlotScale scale = plotScale(trace_, now_, running_);
  drawBitmap(area, scale);
  // Only the part to be repainted is copied and drawn on; the drawing is cut
  // to it too.
  const wxRect box = GetUpdateRegion().GetBox().Intersect(wxRect(GetClientSize()));
  if (box.IsEmpty()) return;
  wxMemoryDC source(bitmap_);
  dc.Blit(box.GetPosition(), box.GetSize(), &source, box.GetPosition());
  drawTrace(dc, area, scale, box);
}

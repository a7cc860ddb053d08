// Drawing of the frequency plot.
#include "run/frequency_plot_ui.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

namespace {

const wxColour BACKGROUND(0, 0, 0);
const wxColour GRID(60, 60, 60);
const wxColour FRAME(128, 128, 128);
const wxColour TEXT(200, 200, 200);

wxFont plotFont() {
  return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
}

}  // namespace

FrequencyPlot::FrequencyPlot(wxWindow* parent, const wxColour& colourA, const wxColour& colourB)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
               "frequencyPlot"),
      colours_{colourA, colourB} {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(plotFont());
  SetMinSize(FromDIP(wxSize(160, 80)));
  Bind(wxEVT_PAINT, &FrequencyPlot::onPaint, this);
}

void FrequencyPlot::clear() {
  trace_.clear();
  now_ = 0;
  running_ = false;
  Refresh(false);
}

void FrequencyPlot::setNow(double seconds, bool running) {
  if (seconds < now_) seconds = now_;
  const bool changed = running != running_;
  now_ = seconds;
  running_ = running;
  if (changed) {
    Refresh(false);
    return;
  }
  // A move of less than a pixel shows nothing new.
  const PlotArea area = plotArea();
  const PlotScale scale = plotScale(trace_, now_, running_);
  if (scale.seconds != drawnSpan_ || plotX(now_, scale, area) != drawnCursor_) Refresh(false);
}

void FrequencyPlot::add(double seconds, std::optional<double> hzA, std::optional<double> hzB) {
  const std::size_t before = trace_.points().size();
  trace_.add(seconds, hzA, hzB);
  if (trace_.points().size() != before) Refresh(false);
}

PlotArea FrequencyPlot::plotArea() const {
  const wxSize size = GetClientSize();
  int labelWidth = 0, labelHeight = 0;
  GetTextExtent("100 kHz", &labelWidth, &labelHeight);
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
  const int labelHeight = GetCharHeight();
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
  const int width = GetTextExtent("A").x + GetTextExtent("B").x + 12;
  return wxRect(right - 4 - width, area.top + 2, width, GetCharHeight());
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

void FrequencyPlot::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(BACKGROUND));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(TEXT);

  const PlotArea area = plotArea();
  const PlotScale scale = plotScale(trace_, now_, running_);
  drawnSpan_ = scale.seconds;
  drawnCursor_ = plotX(now_, scale, area);
  const int right = area.left + area.width - 1;
  const int bottom = area.top + area.height - 1;

  // The grid: decades up the side, seconds along the bottom.
  dc.SetPen(wxPen(GRID));
  const int maxLabels = std::max(2, area.height / std::max(1, dc.GetCharHeight() + 2));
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

  if (trace_.empty() && !running_) {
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
    return;
  }

  if (running_) {
    // Now: where the lines have got to.
    dc.SetPen(wxPen(FRAME, 1, wxPENSTYLE_SHORT_DASH));
    const wxRect cursor = cursorRect();
    dc.DrawLine(cursor.x, cursor.y, cursor.x, cursor.GetBottom());
  }
  for (int row = 0; row < 2; ++row) {
    dc.SetPen(wxPen(colours_[row], FromDIP(2)));
    for (const std::vector<PlotPixel>& line : traceLines(trace_, row, scale, area, now_)) {
      if (line.size() == 1) {
        dc.DrawPoint(line[0].x, line[0].y);
        continue;
      }
      std::vector<wxPoint> points;
      points.reserve(line.size());
      for (const PlotPixel& pixel : line) points.emplace_back(pixel.x, pixel.y);
      dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
    if (const auto point = currentPoint(trace_, row, scale, area, now_)) {
      dc.SetBrush(wxBrush(colours_[row]));
      dc.SetPen(wxPen(BACKGROUND));
      const int radius = FromDIP(4);
      dc.DrawCircle(point->x, point->y, radius);
    }
  }
  // Which line is which, in the rows' colours.
  int x = right - 4;
  for (int row = 1; row >= 0; --row) {
    const wxString name = row == 0 ? "A" : "B";
    x -= dc.GetTextExtent(name).x + 6;
    dc.SetTextForeground(colours_[row]);
    dc.DrawText(name, x, area.top + 2);
  }
}

// The frequency plot of rows A and B, drawn with the toolkit's own drawing:
// decades of hertz up the side, seconds since the run started along the
// bottom, each row's line in its row's colour and its current point marked;
// while the run goes on, a cursor at "now" that the lines reach.
#pragma once

#include <wx/window.h>

#include <vector>

#include "run/frequency_plot.h"

class FrequencyPlot : public wxWindow {
 public:
  FrequencyPlot(wxWindow* parent, const wxColour& colourA, const wxColour& colourB);

  // A new monitored run: an empty plot.
  void clear();
  // A poll: the values rows A and B show (none: a gap), seconds after the start.
  void add(double seconds, std::optional<double> hzA, std::optional<double> hzB);
  // How far the run has got, in seconds since its start; running: it goes on
  // (the cursor is drawn). Redraws only when something would move.
  void setNow(double seconds, bool running);
  double now() const { return now_; }
  bool running() const { return running_; }

  const FrequencyTrace& trace() const { return trace_; }
  // Where the lines are drawn, in this window's pixels.
  PlotArea plotArea() const;
  // Where the axes' labels are drawn, each apart from the others.
  std::vector<wxRect> labelRects() const;
  // The box of "A" and "B" in the plot's top right corner.
  wxRect legendRect() const;
  // The cursor at now as drawn while the run goes on (empty when it is not
  // drawn): below the legend where it would cross it.
  wxRect cursorRect() const;

 private:
  struct Label {
    wxString text;
    wxRect box;
  };
  std::vector<Label> axisLabels(const PlotArea& area, const PlotScale& scale) const;
  void onPaint(wxPaintEvent& event);

  FrequencyTrace trace_;
  wxColour colours_[2];
  double now_ = 0;
  bool running_ = false;
  // The time axis and cursor as last drawn.
  double drawnSpan_ = 0;
  int drawnCursor_ = -1;
};

// The frequency plot of rows A and B, drawn with the toolkit's own drawing:
// decades of hertz up the side, seconds since the run started along the
// bottom, each row's line in its row's colour and its current point marked.
#pragma once

#include <wx/window.h>

#include "run/frequency_plot.h"

class FrequencyPlot : public wxWindow {
 public:
  FrequencyPlot(wxWindow* parent, const wxColour& colourA, const wxColour& colourB);

  // A new monitored run: an empty plot.
  void clear();
  // A changed reply: the values rows A and B show, seconds after the start.
  void add(double seconds, std::optional<double> hzA, std::optional<double> hzB);

  const FrequencyTrace& trace() const { return trace_; }
  // Where the lines are drawn, in this window's pixels.
  PlotArea plotArea() const;

 private:
  void onPaint(wxPaintEvent& event);

  FrequencyTrace trace_;
  wxColour colours_[2];
};

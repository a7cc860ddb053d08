// The frequency plot of rows A and B, drawn with the toolkit's own drawing:
// decades of hertz up the side, seconds since the run started along the
// bottom, each row's line in its row's colour and its current point marked;
// while the run goes on, a cursor at "now" that the lines reach.
//
// The axes (grid, labels, frame) are drawn into a bitmap, anew only when the
// size or the scale changes; a paint copies the part it repaints and draws
// there the cursor, the stretches of the lines that reach into it, the
// current points and the legend. A move of now repaints only the strip
// between where the cursor and the points' marks were and where they go; a
// new point, the strip from the last point on.
#pragma once

#include <wx/bitmap.h>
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

  // For tests: how often the axes were drawn anew into the bitmap, and the
  // part of the window given to be repainted since the last call.
  long bitmapDraws() const { return bitmapDraws_; }
  wxRect takeRefreshedArea();

 private:
  struct Label {
    wxString text;
    wxRect box;
  };
  // What the window shows, as far as a change of it needs a repaint.
  struct Shown {
    bool valid = false;
    wxSize size;
    PlotScale scale;
    bool running = false;
    bool empty = true;
    long version = 0;
    int nowX = 0;
    int lastX = 0;
  };
  std::vector<Label> axisLabels(const PlotArea& area, const PlotScale& scale) const;
  // Repaints what changed since the last call: all of it, or the strip
  // where now and the last point were and are.
  void refreshChanged();
  void refreshAll();
  // Sizes of text the plot's layout depends on.
  void measure();
  // The bitmap of the axes, drawn anew when it no longer fits.
  void drawBitmap(const PlotArea& area, const PlotScale& scale);
  // Over the bitmap, where box is repainted: the cursor, the lines, the
  // current points and the legend.
  void drawTrace(wxDC& dc, const PlotArea& area, const PlotScale& scale, const wxRect& box);
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);

  FrequencyTrace trace_;
  wxColour colours_[2];
  double now_ = 0;
  bool running_ = false;
  // Counts the changes of the points: the lines in the bitmap are of one.
  long version_ = 0;
  Shown shown_;

  struct Metrics {
    int labelWidth = 0, labelHeight = 0;  // of "100 kHz"
    int charHeight = 0;
    int nameWidth[2] = {};  // of "A" and "B"
    int margin = 0;         // around now of what moves with it
  };
  Metrics metrics_;

  wxBitmap bitmap_;
  // What the bitmap holds: its size and scale, and whether it says that the
  // plot waits for a run.
  bool bitmapValid_ = false;
  wxSize bitmapSize_;
  PlotScale bitmapScale_;
  bool bitmapWaiting_ = false;
  long bitmapDraws_ = 0;
  // The lines up to the last point in pixels, and what they were made for.
  std::vector<std::vector<PlotPixel>> lines_[2];
  bool linesValid_ = false;
  long linesVersion_ = -1;
  wxSize linesSize_;
  PlotScale linesScale_;

  wxRect refreshed_;
};

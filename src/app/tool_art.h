// The icons of the tool bar's tools (and the find bar's buttons), through the
// toolkit's art provider:
// stock icons where one fits, and for the run controls an icon of their own
// that shows the code's digit ("vorn-control-4", "-6", "-7").
#pragma once

#include <wx/bitmap.h>

// Makes the run controls' icons known to the art provider (once per process).
void installToolArt();

// The tool bar icon of an art name, at the tool bar's icon size.
wxBitmap toolBitmap(const char* art);

// Fits the tool bar's tools to their own icon and text: by default the
// toolkit gives every tool the width of the widest and a wide padding, which
// hides the last tools of a 640-pixel window behind the overflow arrow.
#pragma once

class wxToolBar;

// Call after the tools are added and the bar realised.
void fitToolsToTheirText(wxToolBar* bar);

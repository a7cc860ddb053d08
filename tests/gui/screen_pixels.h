// What the X server shows on the screen, read back for tests of what the user
// sees. The toolkit's screen device context keeps returning its first picture
// under GTK 3, so the pixels are read from the server directly.
#pragma once

#include <vector>

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The last column (0 = the rectangle's left edge) that holds a pixel brighter
// than a dark background, or -1 when there is none or the screen cannot be read.
int lastBrightColumn(const ScreenRect& area);

// How many pixels of the rectangle are of the colour, each component within
// 40 of it; -1 when the screen cannot be read.
int countColour(const ScreenRect& area, int red, int green, int blue);
// The pixels of the rectangle as 0xRRGGBB, row by row; empty when the screen
// cannot be read.
std::vector<unsigned long> screenImage(const ScreenRect& area);

// Screen pixels through Xlib; kept apart so that its macros meet no other header.
#include "screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Calls visit with each pixel's red, green and blue, row by row and right to
// left within a row, until it returns false for a row. False when the screen
// cannot be read.
bool visitPixels(const ScreenRect& area,
                 const std::function<bool(int x, int r, int g, int b)>& visit) {
  if (area.width <= 0 || area.height <= 0) return false;
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return false;
  XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  for (int y = 0; y < area.height; ++y) {
    for (int x = area.width - 1; x >= 0; --x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      if (!visit(x, static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                 static_cast<int>(pixel & 0xFF)))
        break;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace

int lastBrightColumn(const ScreenRect& area) {
  int last = -1;
  const bool read = visitPixels(area, [&](int x, int r, int g, int b) {
    if (x <= last) return false;  // this row cannot go further right
    if (r + g + b > 150) {
      last = x;
      return false;
    }
    return true;
  });
  return read ? last : -1;
}

int countColour(const ScreenRect& area, int red, int green, int blue) {
  int count = 0;
  const bool read = visitPixels(area, [&](int, int r, int g, int b) {
    if (std::abs(r - red) <= 40 && std::abs(g - green) <= 40 && std::abs(b - blue) <= 40) ++count;
    return true;
  });
  return read ? count : -1;
}

std::vector<unsigned long> screenImage(const ScreenRect& area) {
  std::vector<unsigned long> pixels;
  if (area.width <= 0 || area.height <= 0) return pixels;
  pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  long row = -1;
  const bool read = visitPixels(area, [&](int x, int r, int g, int b) {
    if (x == area.width - 1) ++row;  // each row is visited from its right end
    pixels[static_cast<std::size_t>(row * area.width + x)] =
        static_cast<unsigned long>((r << 16) | (g << 8) | b);
    return true;
  });
  if (!read) pixels.clear();
  return pixels;
}

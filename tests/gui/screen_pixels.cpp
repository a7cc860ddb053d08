// Screen pixels through Xlib; kept apart so that its macros meet no other header.
#include "screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

int lastBrightColumn(const ScreenRect& area) {
  if (area.width <= 0 || area.height <= 0) return -1;
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return -1;
  XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (!image) return -1;
  int last = -1;
  for (int y = 0; y < area.height; ++y) {
    for (int x = area.width - 1; x > last; --x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned long sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      if (sum > 150) {
        last = x;
        break;
      }
    }
  }
  XDestroyImage(image);
  return last;
}

int countColour(const ScreenRect& area, int red, int green, int blue) {
  if (area.width <= 0 || area.height <= 0) return -1;
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return -1;
  XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (!image) return -1;
  int count = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int r = static_cast<int>((pixel >> 16) & 0xFF);
      const int g = static_cast<int>((pixel >> 8) & 0xFF);
      const int b = static_cast<int>(pixel & 0xFF);
      if (std::abs(r - red) <= 40 && std::abs(g - green) <= 40 && std::abs(b - blue) <= 40)
        ++count;
    }
  }
  XDestroyImage(image);
  return count;
}

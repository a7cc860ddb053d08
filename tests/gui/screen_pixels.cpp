// Screen pixels through Xlib; kept apart so that its macros meet no other header.
#include "screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

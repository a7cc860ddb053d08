// The tool bar's icons.
#include "app/tool_art.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr int ICON_SIZE = 16;
const char* const CONTROL_ART = "vorn-control-";

// The digits' font for icons of this size: found once, as finding a font of
// a height in pixels measures one size after another.
const wxFont& digitFont(int size) {
  static std::map<int, wxFont> fonts;
  auto found = fonts.find(size);
  if (found == fonts.end())
    found = fonts.emplace(size, wxFont(wxFontInfo(wxSize(0, size - 5)))).first;
  return found->second;
}

// Draws a run control's icon: its digit in a rounded frame, in the colour
// of the tool's text.
class ControlArtProvider : public wxArtProvider {
 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& wanted) override {
    if (!id.StartsWith(CONTROL_ART)) return wxNullBitmap;
    const wxString digit = id.Mid(wxString(CONTROL_ART).length());
    const int size = wanted.IsFullySpecified() ? wanted.x : ICON_SIZE;
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
      wxMemoryDC dc(bitmap);
      std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
      if (!gc) return wxNullBitmap;
      const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
      gc->SetCompositionMode(wxCOMPOSITION_SOURCE);
      gc->SetBrush(wxBrush(wxColour(0, 0, 0, 0)));
      gc->SetPen(*wxTRANSPARENT_PEN);
      gc->DrawRectangle(0, 0, size, size);
      gc->SetCompositionMode(wxCOMPOSITION_OVER);
      gc->SetPen(wxPen(ink, 1));
      gc->SetBrush(*wxTRANSPARENT_BRUSH);
      gc->DrawRoundedRectangle(1.5, 1.5, size - 3, size - 3, 3);
      gc->SetFont(digitFont(size), ink);
      double width = 0, height = 0;
      gc->GetTextExtent(digit, &width, &height);
      gc->DrawText(digit, (size - width) / 2, (size - height) / 2);
    }
    return bitmap;
  }
};

// A one-colour icon: every pixel that shows is grey.
bool isGrey(const wxImage& image) {
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.GetAlpha();
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
    if (alpha[i] == 0) continue;
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    if (std::abs(r - g) > 24 || std::abs(g - b) > 24) return false;
  }
  return true;
}

}  // namespace

void installToolArt() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  wxArtProvider::PushBack(new ControlArtProvider);
}

wxBitmap toolBitmap(const char* art) {
  installToolArt();
  const wxSize size(ICON_SIZE, ICON_SIZE);
  if (wxString(art).StartsWith(CONTROL_ART))
    return wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
  // The theme's one-colour ("symbolic") icon where it has one, in the colour
  // of the tool's text, as the desktop draws its own tool bars; its coloured
  // one otherwise.
  wxBitmap bitmap = wxArtProvider::GetBitmap(wxString(art) + "-symbolic", wxART_TOOLBAR, size);
  if (bitmap.IsOk()) {
    wxImage image = bitmap.ConvertToImage();
    if (image.HasAlpha() && isGrey(image)) {
      const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
      unsigned char* rgb = image.GetData();
      for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        rgb[3 * i] = ink.Red();
        rgb[3 * i + 1] = ink.Green();
        rgb[3 * i + 2] = ink.Blue();
      }
      return wxBitmap(image);
    }
  }
  bitmap = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
  // A tool without an icon still shows its text.
  return bitmap.IsOk() ? bitmap : wxBitmap(ICON_SIZE, ICON_SIZE);
}

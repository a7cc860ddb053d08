// Labels, pages and progress of the maintenance commands, made visible while
// the command still blocks the event loop.
#include "maintenance/maintenance_window_ui.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <algorithm>

void WxMaintenanceWindow::attach(wxStaticText* message, wxStaticText* error, wxNotebook* book,
                                 wxGauge* gauge) {
  messageLabel = message;
  errorLabel = error;
  notebook = book;
  progress = gauge;
}

void WxMaintenanceWindow::setMessageFont(int points) {
  if (messageLabel)
    messageLabel->SetFont(
        wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
}

void WxMaintenanceWindow::setMessageText(const std::string& text) {
  // Paths and device texts, never mnemonics.
  if (messageLabel) messageLabel->SetLabelText(wxString::FromUTF8(text.data(), text.size()));
}

void WxMaintenanceWindow::setErrorText(const std::string& text) {
  if (errorLabel) errorLabel->SetLabelText(wxString::FromUTF8(text.data(), text.size()));
}

void WxMaintenanceWindow::showPage(WindowPage page) {
  if (notebook && static_cast<size_t>(page) < notebook->GetPageCount())
    notebook->SetSelection(static_cast<size_t>(page));
}

void WxMaintenanceWindow::repaintNow() {
  wxWindow* top = notebook ? wxGetTopLevelParent(notebook) : nullptr;
  if (!top) return;
  top->Refresh();
  keepAlive();
}

void WxMaintenanceWindow::showProgress(std::size_t done, std::size_t total) {
  if (!progress) return;
  if (total == 0) {
    if (progress->IsShown()) {
      progress->Hide();
      progress->GetParent()->Layout();
    }
    return;
  }
  if (!progress->IsShown()) {
    progress->Show();
    progress->GetParent()->Layout();
  }
  // The gauge counts in thousandths, whatever the size of the transfer.
  progress->SetRange(1000);
  progress->SetValue(static_cast<int>(std::min<std::size_t>(1000, done * 1000 / total)));
}

void WxMaintenanceWindow::keepAlive() {
  // Paint and size events only: no key, mouse or menu command gets through,
  // so no other command can start while this one blocks.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  if (afterYield) afterYield();
}

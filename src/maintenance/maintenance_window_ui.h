// The main window's side of the maintenance commands' changes.
#pragma once

#include <functional>
#include <utility>

#include "maintenance/maintenance_window.h"

class wxStaticText;
class wxNotebook;
class wxGauge;

class WxMaintenanceWindow : public MaintenanceWindow {
 public:
  void attach(wxStaticText* messageLabel, wxStaticText* errorLabel, wxNotebook* notebook,
              wxGauge* progress);

  void setMessageFont(int points) override;
  void setMessageText(const std::string& text) override;
  void setErrorText(const std::string& text) override;
  void showPage(WindowPage page) override;
  void repaintNow() override;
  void showProgress(std::size_t done, std::size_t total) override;
  void keepAlive() override;
  // Called after every yield of keepAlive: the window looks there at the
  // input the yield has held back (the key that closes the window).
  void setAfterYield(std::function<void()> hook) { afterYield = std::move(hook); }

 private:
  std::function<void()> afterYield;
  wxStaticText* messageLabel = nullptr;
  wxStaticText* errorLabel = nullptr;
  wxNotebook* notebook = nullptr;
  wxGauge* progress = nullptr;
};

// The main window's side of the maintenance commands' changes.
#pragma once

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

 private:
  wxStaticText* messageLabel = nullptr;
  wxStaticText* errorLabel = nullptr;
  wxNotebook* notebook = nullptr;
  wxGauge* progress = nullptr;
};

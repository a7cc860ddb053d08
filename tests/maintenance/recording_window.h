// MaintenanceWindow for tests: records every change a command makes to the
// window, in order, and keeps what the labels show.
#pragma once

#include <string>
#include <vector>

#include "maintenance/maintenance_window.h"

struct RecordingWindow : MaintenanceWindow {
  void setMessageFont(int points) override {
    fontPoints = points;
    log.push_back("font " + std::to_string(points));
  }
  void setMessageText(const std::string& text) override {
    messageText = text;
    log.push_back("text");
  }
  void setErrorText(const std::string& text) override {
    errorText = text;
    log.push_back("error text");
  }
  void showPage(WindowPage index) override {
    page = index;
    log.push_back("page " + std::to_string(static_cast<int>(index)));
  }
  void repaintNow() override { log.push_back("repaint"); }
  void showProgress(std::size_t done, std::size_t total) override {
    log.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
  }
  // Called between tries; not part of what the user is shown.
  void keepAlive() override { ++keptAlive; }

  std::vector<std::string> log;
  int fontPoints = 0;
  std::string messageText = "earlier text";
  std::string errorText;
  int page = -1;
  int keptAlive = 0;
};

// The editor Run reads in the run tests: a fixed text, nothing else.
#pragma once

#include <string>
#include <utility>

#include "run/run_program.h"

struct TextEditor : RunEditor {
  explicit TextEditor(std::string text) : content(std::move(text)) {}
  void focus() override {}
  std::string text() override { return content; }
  void setEditable(bool) override {}
  std::string content;
};

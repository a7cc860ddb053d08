// DisplayControls for tests: records every change the display makes and
// keeps what each label shows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "run/run_view.h"

struct RecordingControls : DisplayControls {
  void setLabel(DisplayLabel label, const std::string& text) override {
    labels[label] = text;
    log.push_back("label " + std::to_string(static_cast<int>(label)) + " " + text);
  }
  void showPage(int index) override {
    page = index;
    log.push_back("page " + std::to_string(index));
  }
  void selectInEditor(long from, long to) override {
    selection = {from, to};
    log.push_back("select " + std::to_string(from) + " " + std::to_string(to));
  }
  void setEditorEditable(bool value) override {
    editable = value;
    log.push_back(value ? "editable" : "read-only");
  }
  void placeEditorCaret(long position) override {
    caret = position;
    log.push_back("caret " + std::to_string(position));
  }

  // Kept apart from the log: the progress of the run, as its texts ("stopped"
  // for a stop, "reset" for none).
  void showProgress(const RunProgress& shown) override {
    using Kind = RunProgress::Kind;
    progress.push_back(shown.kind == Kind::Stopped ? "stopped"
                       : shown.kind == Kind::Reset ? "reset"
                                                   : shown.text);
  }

  // Also apart: the status bar's texts of the generator's state, and the
  // samples of monitored runs.
  void showGenerator(const GeneratorState& state) override {
    states.push_back(generatorStateText(state));
  }
  void recordSample(const RunSample& sample) override { samples.push_back(sample); }

  std::map<DisplayLabel, std::string> labels;
  std::vector<std::string> progress;
  std::vector<std::string> states;
  std::vector<RunSample> samples;
  std::vector<std::string> log;
  int page = -1;
  std::pair<long, long> selection{-1, -1};
  bool editable = false;
  long caret = -1;
};

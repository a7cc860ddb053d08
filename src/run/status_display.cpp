// Column rules of the run status display.
#include "run/status_display.h"

#include <cstdio>

namespace {

// Each setter cuts its text to a fixed width, builds the full line in a buffer and passes that
// line to its label if controls are attached. The buffers are filled even without controls.
// Writing also resets isCleared, which lets clearAll do its work once and then skip repeats until
// something is written again.
const char* const STATUS_PREFIX = "Status          : ";  // 18 characters
const char* const TIME_PREFIX = "Time       total: ";    // 18 characters
const char* const TIME_MIDDLE = "     remaining: ";      // 16 characters
constexpr std::size_t FREQ_COLUMN = 5;
constexpr std::size_t DUTY_COLUMN = 21;
constexpr std::size_t DUTY_WIDTH = 4;
constexpr std::size_t STATUS_WIDTH = 60;
constexpr std::size_t TIME_WIDTH = 12;

const DisplayLabel ROW_LABELS[6] = {DisplayLabel::RowA, DisplayLabel::RowB, DisplayLabel::RowC,
                                    DisplayLabel::RowD, DisplayLabel::RowE, DisplayLabel::RowF};

bool hasDuty(int row) {
  return row == 0 || row == 1 || row == 5;
}

}  // namespace

StatusDisplay::StatusDisplay() : maxErrorLength(255) {}

void StatusDisplay::attachControls(DisplayControls* displayControls) {
  controls = displayControls;
  for (int row = 0; row < 6; ++row) rowTexts[row] = std::string(1, char('A' + row)) + "        ";
  // Padded past the prefix, so even an empty first status differs from it and reaches the label.
  statusText = "Status          :                                        ";
  timeText = "Time       total:                  remaining:                ";
  errorText.clear();
  isCleared = 0;
  lineShown = 0;
}

void StatusDisplay::setFrequency(int row, const std::string& text) {
  if (row < 0 || row > 5) return;
  isCleared = 0;
  const std::size_t room = row < 2 ? 32 : 12;
  std::string& line = rowTexts[row];
  // Cutting back to column 5 also drops the duty, so a row's duty has to be set after its
  // frequency.
  line.resize(FREQ_COLUMN, ' ');
  line.append(text, 0, room);
  if (controls) controls->setLabel(ROW_LABELS[row], line);
}

void StatusDisplay::setDuty(int row, const std::string& text) {
  if (row < 0 || row > 5 || !hasDuty(row)) return;
  isCleared = 0;
  std::string& line = rowTexts[row];
  // Padding first, then cutting, puts the duty at column 21 whatever the length: 17 characters
  // grow to 38, then shrink to 21. A frequency longer than 16 characters loses its tail here.
  line.append(DUTY_COLUMN, ' ');
  line.resize(DUTY_COLUMN);
  line.append(text, 0, DUTY_WIDTH);
  if (controls) controls->setLabel(ROW_LABELS[row], line);
}

void StatusDisplay::setTimes(const std::string& total, const std::string& remaining) {
  isCleared = 0;
  std::string totalPart = total.substr(0, TIME_WIDTH);
  totalPart.resize(TIME_WIDTH, ' ');
  timeText = TIME_PREFIX + totalPart + TIME_MIDDLE + remaining.substr(0, TIME_WIDTH);
  if (controls) controls->setLabel(DisplayLabel::Time, timeText);
}

void StatusDisplay::setStatus(const std::string& text) {
  isCleared = 0;
  std::string updated = STATUS_PREFIX + text.substr(0, STATUS_WIDTH);
  // isCleared is already reset, so even an unchanged status lets the next clearAll run.
  if (updated == statusText) return;
  statusText = std::move(updated);
  if (controls) controls->setLabel(DisplayLabel::State, statusText);
}

void StatusDisplay::setError(const std::string* text) {
  isCleared = 0;
  errorText = text ? text->substr(0, maxErrorLength) : std::string(" ");
  if (!controls) return;
  controls->setLabel(DisplayLabel::Error, errorText);
  if (text) controls->showPage(1);
}

void StatusDisplay::clearAll() {
  if (isCleared == 1) return;
  for (int row = 0; row < 6; ++row) setFrequency(row, "  ");
  for (const int row : {0, 1, 5}) setDuty(row, "  ");
  setTimes("  ", "  ");
  setError(nullptr);
  // Set last, because the setters above reset it.
  isCleared = 1;
  lineShown = 0;
}

void StatusDisplay::showLine(long from, long to) {
  // With no line shown, an empty selection leaves the editor alone.
  if (from == to && lineShown == 0) return;
  if (controls) controls->selectInEditor(from, to);
  lineShown = from != to ? 1 : 0;
}

void StatusDisplay::endRun(int editable) {
  if (!controls) return;
  // Only 1 also drops the selection; other nonzero values just unlock the editor.
  if (editable == 1) controls->selectInEditor(0, 0);
  controls->setEditorEditable(editable != 0);
}

std::string formatDuration(std::uint32_t seconds) {
  // The largest input gives "1193046h28m15s", 14 characters and the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%uh%um%us", seconds / 3600, (seconds % 3600) / 60,
                seconds % 60);
  return text;
}

// Status replies and syntax-error records as the generator may send them,
// decoded and shown: a run of records of one length (62 or 92 bytes, chosen
// by the first input byte), each followed by a 62-byte syntax-error record,
// goes through the texts of a changed reply, the run's view and the
// status display into a recording set of controls. Every label must read
// exactly what its fields say (control bytes escaped), in its columns,
// whatever came before it, and the status label is set again only when its
// text changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "run/grs_hits.h"
#include "run/recording_controls.h"
#include "run/run_view.h"
#include "run/status_reply.h"

namespace {

// A text field read by the record's layout: up to its first NUL or its end.
std::string field(const unsigned char* record, std::size_t offset, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && record[offset + i] != 0; ++i)
    text += static_cast<char>(record[offset + i]);
  return text;
}

std::uint32_t bigEndian(const unsigned char* record, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value * 256 + record[offset + i];
  return value;
}

// A field as the labels show it: each control byte (0x01 to 0x1F, 0x7F,
// 0x80 to 0x9F) as "\xNN", every other byte as it is.
std::string shownField(const unsigned char* record, std::size_t offset, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && record[offset + i] != 0; ++i) {
    const unsigned char c = record[offset + i];
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// "digits.ddd" with the given number of decimals.
bool isFixedPoint(const std::string& text, std::size_t decimals) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || text.size() - dot - 1 != decimals) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

void checkRowF(const std::string& frequency, const std::string& duty, std::uint32_t freqRaw,
               std::uint8_t dutyRaw) {
  if (freqRaw == 0) {
    FUZZ_CHECK(frequency.empty());
  } else {
    // Hertz with three decimals: value × 10^9 / 2^40, rounded.
    FUZZ_CHECK(isFixedPoint(frequency, 3));
    const double hertz = static_cast<double>(freqRaw) * 1e9 / 1099511627776.0;
    FUZZ_CHECK(std::abs(std::strtod(frequency.c_str(), nullptr) - hertz) <= 0.0005 + 1e-9);
    FUZZ_CHECK(frequency.size() <= 12);  // never cut in its row
  }
  if (dutyRaw == 0) {
    FUZZ_CHECK(duty.empty());
  } else {
    // Percent with one decimal: 64 is 100 %.
    FUZZ_CHECK(isFixedPoint(duty, 1));
    const double percent = dutyRaw * 100.0 / 64.0;
    FUZZ_CHECK(std::abs(std::strtod(duty.c_str(), nullptr) - percent) <= 0.05 + 1e-9);
  }
}

// "XhYmZs" that reads back as the seconds, minutes and seconds below 60.
void checkDuration(std::uint32_t seconds) {
  const std::string text = formatDuration(seconds);
  unsigned long hours = 0, minutes = 0, rest = 0;
  char h = 0, m = 0, s = 0;
  int used = 0;
  FUZZ_CHECK(std::sscanf(text.c_str(), "%lu%c%lu%c%lu%c%n", &hours, &h, &minutes, &m, &rest, &s,
                         &used) == 6);
  FUZZ_CHECK(h == 'h' && m == 'm' && s == 's' && static_cast<std::size_t>(used) == text.size());
  FUZZ_CHECK(minutes < 60 && rest < 60);
  FUZZ_CHECK(hours * 3600 + minutes * 60 + rest == seconds);
}

void checkLabelsAreText(const RecordingControls& controls) {
  for (const auto& entry : controls.labels)
    FUZZ_CHECK(entry.second.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = (data[0] & 1) ? STATUS_REPLY_LONG : STATUS_REPLY_SHORT;
  const std::size_t step = length + SYNTAX_ERROR_REPLY_SIZE;
  ++data, --size;

  // One display and its controls for the whole run of records; the controls
  // forget what they saw at the start of each round.
  StatusDisplay display;
  RecordingControls controls;
  display.attachControls(&controls);
  std::string shownStatus;
  // At least one record; the last one is filled up with zero bytes.
  for (std::size_t at = 0, round = 0; round < 8 && (at < size || round == 0); at += step, ++round) {
    unsigned char bytes[STATUS_REPLY_LONG + SYNTAX_ERROR_REPLY_SIZE] = {};
    std::memcpy(bytes, data + at, std::min(step, size - at));
    const unsigned char* record = bytes;
    const unsigned char* syntaxRecord = bytes + length;
    const StatusReply reply(record, length);

    const std::uint8_t flags = record[56];
    const std::uint16_t line = static_cast<std::uint16_t>(bigEndian(record, 8, 2));
    const std::uint32_t total = bigEndian(record, 0, 4);
    const std::uint32_t remaining = bigEndian(record, 4, 4);
    FUZZ_CHECK(reply.stateFlags() == flags && reply.lineNumber() == line);
    FUZZ_CHECK(reply.totalTime() == total && reply.remainingTime() == remaining);
    checkDuration(total);
    checkDuration(remaining);

    // The status line of a changed reply.
    std::string status = (flags & STATE_GRS) ? "*Running " : "Running  ";
    status += "line " + std::to_string(line);
    if (flags & STATE_FAST_FREQ) status += " with fast changing freq";
    FUZZ_CHECK(runningStatusText(reply) == status);

    // The hit a rising GRS flag records holds rows A and B as shown.
    const auto* text = reinterpret_cast<const char*>(record);
    const GrsHit hit = makeGrsHit(text + 24, text + 48, text + 36, text + 52);
    FUZZ_CHECK(field(record, 24, 12) == hit.freqA && field(record, 48, 4) == hit.dutyA);
    FUZZ_CHECK(field(record, 36, 12) == hit.freqB && field(record, 52, 4) == hit.dutyB);

    // Everything a changed reply shows, with its state bits aside, through
    // the run's view, and a syntax error on the error page.
    controls.labels.clear();
    controls.log.clear();
    controls.page = -1;
    unsigned char running[STATUS_REPLY_LONG];
    std::memcpy(running, record, length);
    running[56] = static_cast<unsigned char>(flags & ~STATE_NO_VALUES);
    RunSample sample;
    decodeReply(StatusReply(running, length), sample);
    sample.changed = true;
    RunView view = runView(sample, RunView{});
    const std::string error = syntaxErrorText(line, syntaxRecord);
    view.error = error;
    drawRunView(view, display, controls);
    checkLabelsAreText(controls);

    // The status label is set only when its text changed.
    const bool statusChanged = round == 0 || status != shownStatus;
    FUZZ_CHECK(controls.labels.count(DisplayLabel::State) == (statusChanged ? 1u : 0u));
    if (statusChanged)
      FUZZ_CHECK(controls.labels[DisplayLabel::State] == "Status          : " + status);
    FUZZ_CHECK(display.statusText == "Status          : " + status);
    shownStatus = status;
    const auto times = timeTexts(sample);
    FUZZ_CHECK(controls.labels[DisplayLabel::Time] ==
               "Time       total: " + padded(times.first.substr(0, 12), 12) +
                   "     remaining: " + times.second.substr(0, 12));
    const std::string expectedError = "Syntax error line " + std::to_string(line) + " :\n   " +
                                      shownField(syntaxRecord, 0, 62) + "   ...";
    FUZZ_CHECK(error == expectedError);
    FUZZ_CHECK(controls.labels[DisplayLabel::Error] == expectedError.substr(0, 255));
    FUZZ_CHECK(controls.page == 1);

    // Frequency from column 5 (cut at the duty's column), duty from column 21.
    FUZZ_CHECK(controls.labels[DisplayLabel::RowA] ==
               padded("A    " + shownField(record, 24, 12), 21).substr(0, 21) +
                   shownField(record, 48, 4).substr(0, 4));
    FUZZ_CHECK(controls.labels[DisplayLabel::RowB] ==
               padded("B    " + shownField(record, 36, 12), 21).substr(0, 21) +
                   shownField(record, 52, 4).substr(0, 4));
    FUZZ_CHECK(controls.labels[DisplayLabel::RowC] ==
               "C    " + shownField(record, 10, 12).substr(0, 12));

    const bool extended = length == STATUS_REPLY_LONG && bigEndian(record, 58, 2) == 1382;
    FUZZ_CHECK(reply.hasExtendedFields() == extended);
    if (extended) {
      FUZZ_CHECK(controls.labels[DisplayLabel::RowD] ==
                 "D    " + shownField(record, 64, 13).substr(0, 12));
      FUZZ_CHECK(controls.labels[DisplayLabel::RowE] ==
                 "E    " + shownField(record, 77, 13).substr(0, 12));
      const std::uint32_t freqRaw = bigEndian(record, 60, 4);
      const std::uint8_t dutyRaw = record[90];
      const std::string frequency = rowFFrequencyText(freqRaw);
      const std::string duty = rowFDutyText(dutyRaw);
      checkRowF(frequency, duty, freqRaw, dutyRaw);
      FUZZ_CHECK(controls.labels[DisplayLabel::RowF] ==
                 padded("F    " + frequency, 21) + duty.substr(0, 4));
    } else {
      // Rows D to F are left as they are.
      FUZZ_CHECK(controls.labels.count(DisplayLabel::RowD) == 0);
      FUZZ_CHECK(controls.labels.count(DisplayLabel::RowE) == 0);
      FUZZ_CHECK(controls.labels.count(DisplayLabel::RowF) == 0);
    }
    for (const std::string& row : display.rowTexts) FUZZ_CHECK(row.size() <= 25);
  }
  return 0;
}

// Settings file text made safe for the toolkit's configuration class.
#include "common/settings_text.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& s) {
  std::size_t from = 0, to = s.size();
  while (from < to && isBlank(s[from])) ++from;
  while (to > from && isBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}

bool hasControl(const std::string& s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
    if (c == 0x7F) return true;
  }
  return false;
}

// A value cut to the bound, not inside a UTF-8 character and not after a
// lone escaping backslash.
std::string boundedValue(std::string value) {
  if (value.size() <= MAX_SETTINGS_VALUE_BYTES) return value;
  std::size_t end = MAX_SETTINGS_VALUE_BYTES;
  while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  value.resize(end);
  std::size_t slashes = 0;
  while (slashes < value.size() && value[value.size() - 1 - slashes] == '\\') ++slashes;
  if (slashes % 2 == 1) value.pop_back();
  return value;
}

// The line as the configuration class can take it, or "" to drop it.
std::string cleanLine(const std::string& raw, bool& keep) {
  keep = true;
  const std::string line = trimmed(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';') return line;
  keep = false;
  if (hasControl(line)) return {};
  if (line[0] == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string::npos || close == 1 || close + 1 != line.size()) return {};
    keep = true;
    return line;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return {};
  const std::string key = trimmed(line.substr(0, equals));
  if (key.empty()) return {};
  for (const char c : key) {
    if (isBlank(c) || c == '[' || c == ']' || c == '\\' || c == '"') return {};
  }
  keep = true;
  return key + "=" + boundedValue(trimmed(line.substr(equals + 1)));
}

}  // namespace

std::string cleanSettingsText(const std::string& bytes) {
  const std::string text = bytes.substr(0, MAX_SETTINGS_FILE_BYTES);
  std::string clean;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(at, end - at);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    at = end + 1;
    bool keep = false;
    const std::string line = cleanLine(raw, keep);
    if (keep) clean += line + "\n";
  }
  return clean;
}

// Settings file text made safe for the toolkit's configuration class, and
// its values read as that class reads them.
#include "common/settings_text.h"

#include <cstddef>
#include <vector>

#include "common/app_paths.h"
#include "common/text_file.h"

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
  // A comment the configuration class reads as text too: it must decode.
  if (line.empty() || line[0] == '#' || line[0] == ';') {
    keep = isValidUtf8(line);
    return line;
  }
  keep = false;
  if (hasControl(line) || !isValidUtf8(line)) return {};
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

// The file's lines, each with its own end ("\n", "\r\n", or none for the last).
struct RawLine {
  std::string text, end;
};

std::vector<RawLine> rawLines(const std::string& bytes) {
  std::vector<RawLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    RawLine line;
    if (end == std::string::npos) {
      line.text = bytes.substr(at);
      end = bytes.size();
    } else {
      line.text = bytes.substr(at, end - at);
      line.end = "\n";
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end.insert(0, "\r");
    }
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool sameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A value as the toolkit's format holds it, made plain again: the escapes
// its writer makes, and the quotes it puts around a value with outer blanks.
// An unknown escape is dropped whole, a lone closing backslash too, and a
// quote inside a quoted value is dropped, as the toolkit's reader does.
std::string unescapedValue(const std::string& text) {
  std::string value;
  if (text.empty()) return value;
  const bool quoted = text[0] == '"';
  for (std::size_t i = quoted ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (++i == text.size()) break;
      switch (text[i]) {
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case '\\':
          value += '\\';
          break;
        case '"':
          value += '"';
          break;
        default:
          break;
      }
    } else if (c != '"' || !quoted) {
      value += c;
    }
  }
  return value;
}

}  // namespace

std::string withSettingsLine(const std::string& bytes, const std::string& key,
                             const std::string& line) {
  std::vector<RawLine> lines = rawLines(bytes);
  bool found = false;
  std::size_t lastEntry = std::string::npos, firstGroup = std::string::npos;
  for (std::size_t i = 0; i < lines.size() && firstGroup == std::string::npos; ++i) {
    bool keep = false;
    const std::string clean = cleanLine(lines[i].text, keep);
    if (!keep || clean.empty() || clean[0] == '#' || clean[0] == ';') continue;
    if (clean[0] == '[') {
      firstGroup = i;
      continue;
    }
    lastEntry = i;
    if (sameKey(clean.substr(0, clean.find('=')), key)) {
      lines[i].text = line;
      found = true;
    }
  }
  if (!found) {
    // The line before the new one gets an end if it had none.
    const std::size_t at = lastEntry != std::string::npos    ? lastEntry + 1
                           : firstGroup != std::string::npos ? firstGroup
                                                             : lines.size();
    if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = "\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), RawLine{line, "\n"});
  }
  std::string out;
  out.reserve(bytes.size() + line.size() + 1);
  for (const RawLine& l : lines) out += l.text + l.end;
  return out;
}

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

std::string settingsFileBytes(const std::string& name) {
  FileReadRules rules;
  rules.maxBytes = MAX_SETTINGS_FILE_BYTES;
  rules.cut = true;
  std::string bytes, error;
  if (!readFileBytes(name, bytes, error, rules)) return {};
  return bytes;
}

bool settingsTextValue(const std::string& bytes, const std::string& key, std::string& value) {
  const std::string text = cleanSettingsText(bytes);
  bool found = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Every entry after the first group line belongs to a group.
    if (line[0] == '[') break;
    const std::size_t equals = line.find('=');
    // The toolkit's mark of an entry others may not change is no part of its name.
    const std::size_t from = line[0] == '!' ? 1 : 0;
    if (!sameKey(line.substr(from, equals - from), key)) continue;
    value = unescapedValue(line.substr(equals + 1));
    found = true;
  }
  return found;
}

bool readSettingsValue(const std::vector<std::string>& files, const std::string& key,
                       std::string& value) {
  bool found = false;
  for (const std::string& file : files)
    found |= settingsTextValue(settingsFileBytes(file), key, value);
  return found;
}

std::string settingsValue(const std::string& appDir, const std::string& userConfigDir,
                          const std::string& key) {
  std::string value;
  readSettingsValue(settingsFilesToRead(appDir, userConfigDir), key, value);
  return value;
}

std::string chosenSerialNumber(const std::string& value) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < value.size() && characters <= 2; ++characters) {
    const std::size_t length = utf8CharacterLength(value, at);
    at += length == 0 ? 1 : length;
  }
  return characters > 2 ? value : std::string();
}

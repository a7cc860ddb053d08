// The recovery file of unsaved text and the notes of saves cut short.
#include "common/recovery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The recovery file: a first line that says what it is, "key: value" lines,
// an empty line, then the text's bytes (UTF-8) up to the end.
const char HEADER[] = "vorn unsaved text 1\n";

std::string fileText(const std::string& path) {
  LoadedText text;
  std::string error;
  // A recovery file or a note of any size is read: no program limit applies.
  if (!readTextFile(path, text, error, static_cast<std::size_t>(-1) / 2)) return {};
  return text.utf8;
}

std::string localTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A value kept on one line: line breaks in it would end the header.
bool oneLine(const std::string& value) {
  return value.find('\n') == std::string::npos && value.find('\r') == std::string::npos;
}

}  // namespace

std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vorn";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/vorn";
  return {};
}

std::string recoveryFile(const std::string& folder) {
  return folder + "/unsaved-text";
}

bool keepRecoveredText(const std::string& folder, RecoveredText text, std::string& error) {
  if (folder.empty()) {
    error = "there is no folder for it (HOME is not set)";
    return false;
  }
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  text.keptAt = localTime();
  // A path that does not fit on one line is not named: the text is kept all the same.
  const std::string path = oneLine(text.programPath) ? text.programPath : std::string();
  std::string bytes = HEADER;
  bytes += "path: " + path + "\n";
  bytes += std::string("encoding: ") + (text.encoding == TextEncoding::Latin1 ? "latin1" : "utf8") +
           "\n";
  bytes += "kept: " + text.keptAt + "\n\n";
  bytes += text.text;
  return writeFileBytes(recoveryFile(folder), bytes, error);
}

bool findRecoveredText(const std::string& folder, RecoveredText& text) {
  if (folder.empty()) return false;
  const std::string bytes = fileText(recoveryFile(folder));
  if (bytes.compare(0, sizeof HEADER - 1, HEADER) != 0) return false;
  std::size_t at = sizeof HEADER - 1;
  RecoveredText found;
  for (;;) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (line.empty()) break;
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    if (key == "path") found.programPath = value;
    if (key == "encoding" && value == "latin1") found.encoding = TextEncoding::Latin1;
    if (key == "kept") found.keptAt = value;
  }
  found.text = bytes.substr(at);
  text = found;
  return true;
}

void dropRecoveredText(const std::string& folder) {
  if (!folder.empty()) ::unlink(recoveryFile(folder).c_str());
}

std::vector<InterruptedSave> findInterruptedSaves(const std::string& folder) {
  std::vector<InterruptedSave> saves;
  if (folder.empty()) return saves;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return saves;
  std::vector<std::string> notes;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, 5, "save-") == 0) notes.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  for (const std::string& note : notes) {
    const std::string text = fileText(note);
    const std::size_t first = text.find('\n');
    const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    InterruptedSave save;
    save.note = note;
    if (second != std::string::npos) {
      save.target = text.substr(0, first);
      save.backup = text.substr(first + 1, second - first - 1);
    }
    // A note being written right now by another window is still empty.
    if (save.backup.empty() || !exists(save.backup)) {
      if (!text.empty()) ::unlink(note.c_str());
      continue;
    }
    saves.push_back(save);
  }
  return saves;
}

void dropInterruptedSave(const InterruptedSave& save) {
  ::unlink(save.note.c_str());
}

bool restoreInterruptedSave(const InterruptedSave& save, std::string& error) {
  std::ifstream in(save.backup, std::ios::binary);
  if (!in) {
    error = "the copy cannot be read";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "the copy cannot be read";
    return false;
  }
  if (!writeFileBytes(save.target, bytes, error)) return false;
  ::unlink(save.backup.c_str());
  return true;
}

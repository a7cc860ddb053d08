// The recovery file of unsaved text and the notes of saves cut short.
#include "common/recovery.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "common/file_system.h"
#include "common/private_files.h"
#include "common/process_environment.h"
#include "common/time_text.h"

namespace {

// The recovery file: a first line that says what it is, "key: value" lines,
// an empty line, then the text's bytes (UTF-8) up to the end.
const char HEADER[] = "vorn unsaved text 1\n";
// Each recovery file's name begins so; the one file of earlier versions has
// no more than this.
const char RECOVERY_NAME[] = "unsaved-text";

// A file of the folder as text: only a regular file, never through a link.
bool readOwnFile(const std::string& path, std::string& text, long long* modifiedNs = nullptr) {
  FileReadRules rules;
  // A recovery file or a note of any size is read: no program limit applies.
  rules.maxBytes = static_cast<std::size_t>(-1) / 2;
  rules.followLink = false;
  std::string bytes, error;
  const FileFacts facts = fileFacts(path, false);
  if (facts.kind == FileKind::Missing || facts.kind == FileKind::Unknown ||
      !readFileBytes(path, bytes, error, rules))
    return false;
  if (modifiedNs) *modifiedNs = facts.modifiedNs;
  text = decodeText(bytes).utf8;
  return true;
}

std::string fileText(const std::string& path) {
  std::string text;
  readOwnFile(path, text);
  return text;
}

bool exists(const std::string& path) {
  const FileKind kind = fileFacts(path, false).kind;
  return kind != FileKind::Missing && kind != FileKind::Unknown;
}

// A value kept on one line: line breaks in it would end the header.
bool oneLine(const std::string& value) {
  return value.find('\n') == std::string::npos && value.find('\r') == std::string::npos;
}

bool parseRecoveryFile(const std::string& bytes, RecoveredText& found) {
  if (bytes.compare(0, sizeof HEADER - 1, HEADER) != 0) return false;
  std::size_t at = sizeof HEADER - 1;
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
  return true;
}

}  // namespace

std::string oldRecoveryFile(const std::string& folder) {
  return folder + "/" + RECOVERY_NAME;
}

bool keepRecoveredText(const std::string& folder, RecoveredText& text, std::string& error) {
  if (!makePrivateFolder(folder, error)) return false;
  // "YYYY-MM-DD HH:MM" as the user reads it, and "YYYYMMDD-HHMMSS" for names.
  const auto now = std::chrono::system_clock::now();
  text.keptAt = timeText(now, "%Y-%m-%d %H:%M", TimeZone::Local);
  // A path that does not fit on one line is not named: the text is kept all the same.
  const std::string path = oneLine(text.programPath) ? text.programPath : std::string();
  std::string bytes = HEADER;
  bytes += "path: " + path + "\n";
  bytes += std::string("encoding: ") + (text.encoding == TextEncoding::Latin1 ? "latin1" : "utf8") +
           "\n";
  bytes += "kept: " + text.keptAt + "\n\n";
  bytes += text.text;
  // The time, the process and a count of this process's endings: a name no
  // other ending has. Should one be there all the same (a link planted at
  // it, a process of the same number long ago), the next count is taken.
  static std::atomic<unsigned> count{0};
  const std::string stem = std::string(RECOVERY_NAME) + "-" +
                           timeText(now, "%Y%m%d-%H%M%S", TimeZone::Local) + "-" +
                           std::to_string(processNumber()) + "-";
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = stem + std::to_string(++count);
    switch (writeNewPrivateFile(folder, name, bytes, error)) {
      case NewFile::Written:
        text.file = folder + "/" + name;
        return true;
      case NewFile::NameTaken:
        continue;
      case NewFile::Failed:
        return false;
    }
  }
  error = "no free name was found for it";
  return false;
}

std::vector<RecoveredText> findRecoveredTexts(const std::string& folder) {
  struct Found {
    RecoveredText text;
    long long modifiedNs = 0;
  };
  std::vector<Found> found;
  if (folder.empty()) return {};
  for (const std::string& name : namesInFolder(folder, RECOVERY_NAME)) {
    // The old name, or one of the new ones ("unsaved-text-..."), nothing else.
    if (name.size() > sizeof RECOVERY_NAME - 1 && name[sizeof RECOVERY_NAME - 1] != '-') continue;
    Found one;
    one.text.file = folder + "/" + name;
    std::string bytes;
    if (!readOwnFile(one.text.file, bytes, &one.modifiedNs)) continue;
    if (parseRecoveryFile(bytes, one.text)) found.push_back(one);
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.modifiedNs != b.modifiedNs) return a.modifiedNs > b.modifiedNs;
    return a.text.file > b.text.file;
  });
  std::vector<RecoveredText> texts;
  for (Found& one : found) texts.push_back(std::move(one.text));
  return texts;
}

void dropRecoveredText(const RecoveredText& text) {
  if (!text.file.empty()) removeFile(text.file.c_str());
}

std::vector<InterruptedSave> findInterruptedSaves(const std::string& folder) {
  std::vector<InterruptedSave> saves;
  if (folder.empty()) return saves;
  for (const std::string& name : namesInFolder(folder, "save-")) {
    const std::string note = folder + "/" + name;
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
      if (!text.empty()) removeFile(note.c_str());
      continue;
    }
    saves.push_back(save);
  }
  return saves;
}

void dropInterruptedSave(const InterruptedSave& save) {
  removeFile(save.note.c_str());
}

bool restoreInterruptedSave(const InterruptedSave& save, std::string& error) {
  // The copy as it is on disk (only a regular file, never through a link).
  FileReadRules rules;
  rules.maxBytes = static_cast<std::size_t>(-1) / 2;
  rules.followLink = false;
  std::string bytes, readError;
  if (!readFileBytes(save.backup, bytes, readError, rules)) {
    error = "the copy cannot be read";
    return false;
  }
  if (!writeFileBytes(save.target, bytes, error)) return false;
  removeFile(save.backup.c_str());
  return true;
}

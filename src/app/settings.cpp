// The settings files through the toolkit's text configuration class. Each file
// is read by this code (only a regular file; only lines the class takes,
// values bounded) and written by it too: a write reads the file afresh and
// changes only the lines of the keys that were written, so that what another
// program wrote meanwhile stays, and so does every line reading passed by; a
// file that cannot be written gives way to the per-user file.
#include "app/settings.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include <climits>
#include <cstring>

#include "common/file_system.h"
#include "common/prompts.h"
#include "common/settings_text.h"
#include "common/text_file.h"

wxString userSettingsFolder() {
  return wxString::FromUTF8(userConfigFolder());
}

namespace {

std::unique_ptr<wxFileConfig> configOf(const std::string& bytes) {
  const std::string text = cleanSettingsText(bytes);
  wxMemoryInputStream in(text.data(), text.size());
  // The text is one the class takes without a word; should it still find one,
  // it goes nowhere: the toolkit's log would show it in a box at start, or
  // after the window is gone, and the window would wait on that box.
  wxLogNull quiet;
  auto config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
  // A value is what was written: a "$" in a file's path names no variable.
  // vornctl reads the same files the same way (settingsTextValue).
  config->SetExpandEnvVars(false);
  return config;
}

// The "key=value" line of the toolkit's format (its escaping of the value).
std::string entryLine(const wxString& key, const wxString& value) {
  wxLogNull quiet;
  wxMemoryInputStream none("", 0);
  wxFileConfig config(none, wxConvUTF8);
  config.Write(key, value);
  wxString text;
  wxStringOutputStream out(&text, wxConvUTF8);
  if (!config.Save(out, wxConvUTF8)) return {};
  std::string line = text.utf8_string();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

enum class Written { Yes, Skipped, Failed };

// Reads the file afresh and sets the changed keys' lines in its text: every
// other line stays byte for byte, also one that reading passes by (a line
// that is not UTF-8 costs nobody's settings). A path that is there but is not
// a regular file (a named pipe, a folder, a device, a link to one) is never
// written into or replaced: Skipped. Failed, with error, when the file could
// not be read or written.
Written writeChanges(const std::string& name,
                     const std::vector<std::pair<wxString, wxString>>& changes,
                     std::string& error) {
  std::string bytes;
  const FileFacts facts = fileFacts(name);
  if (facts.kind == FileKind::Unknown) {
    error = facts.error;
    return Written::Failed;
  }
  if (facts.kind != FileKind::Missing) {
    if (facts.kind != FileKind::Regular) return Written::Skipped;
    // The whole file: what lies past the bound of reading is kept too.
    if (!readFileBytes(name, bytes, error)) return Written::Failed;
  }
  for (const auto& change : changes) {
    const std::string line = entryLine(change.first, change.second);
    if (line.empty()) {
      error = "its text could not be made";
      return Written::Failed;
    }
    bytes = withSettingsLine(bytes, change.first.utf8_string(), line);
  }
  return writeFileBytes(name, bytes, error) ? Written::Yes : Written::Failed;
}

}  // namespace

Settings::Settings(const wxString& appDir, bool forWriting,
                   const std::function<bool(const std::string&)>& canWrite)
    : writing(forWriting) {
  const std::string folder = userSettingsFolder().utf8_string();
  const std::string app = appDir.utf8_string();
  if (!forWriting) {
    for (const std::string& name : settingsFilesToRead(app, folder, canWrite)) {
      layers.push_back(configOf(settingsFileBytes(name)));
      file = wxString::FromUTF8(name);
    }
    return;
  }
  const std::string target = chooseSettingsFile(app, folder, canWrite);
  // The first write to the new name keeps what a file of the old name held.
  if (target == primarySettingsFile(app, folder)) carryOverOldSettingsFile(app, folder);
  file = wxString::FromUTF8(target);
  fallback = fallbackSettingsFile(folder);
  layers.push_back(configOf(settingsFileBytes(target)));
}

Settings::~Settings() {
  if (!writing || changes.empty()) return;
  const std::string target = file.utf8_string();
  std::string error;
  const Written first = writeChanges(target, changes, error);
  if (first == Written::Yes) return;
  // A folder that takes no file, a file that looked writable and is not, or
  // a path that is no regular file: the choice is kept in the per-user file,
  // which is read over this one.
  std::string fallbackError;
  const Written second =
      fallback != target ? writeChanges(fallback, changes, fallbackError) : Written::Skipped;
  if (second == Written::Yes) return;
  // Where neither is a regular file there is nowhere to keep it: nothing to
  // tell, as for a settings file that is /dev/null on purpose.
  std::vector<std::string> failures;
  if (first == Written::Failed) failures.push_back(target + " (" + error + ")");
  if (second == Written::Failed) failures.push_back(fallback + " (" + fallbackError + ")");
  if (failures.empty()) return;
  prompts::inform("The settings could not be written to " + failures[0] +
                      (failures.size() > 1 ? " nor to " + failures[1] : std::string()) + ".",
                  "Settings", prompts::Icon::Warning);
}

void Settings::read(const wxString& key, wxString& value) {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    wxString found;
    if ((*layer)->Read(key, &found)) {
      value = found;
      return;
    }
  }
}

void Settings::read(const wxString& key, int& value) {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    long found = 0;
    if ((*layer)->Read(key, &found)) {
      // A number an int cannot hold is no value (it would wrap to another one).
      if (found >= INT_MIN && found <= INT_MAX) value = static_cast<int>(found);
      return;
    }
  }
}

void Settings::write(const wxString& key, const wxString& value) {
  wxCHECK_RET(writing && !layers.empty(), "settings opened for reading");
  layers.back()->Write(key, value);
  for (auto& change : changes) {
    if (change.first.IsSameAs(key, false)) {
      change.second = value;
      return;
    }
  }
  changes.emplace_back(key, value);
}

// The settings files through the toolkit's text configuration class. Each file
// is read by this code (only lines the class takes, values bounded) and
// written by it too: a write reads the file afresh and changes only the keys
// that were written, so that what another program wrote meanwhile stays; a
// file that cannot be written gives way to the per-user file.
#include "app/settings.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "common/prompts.h"
#include "common/settings_text.h"
#include "common/text_file.h"

wxString userSettingsFolder() {
  return wxStandardPaths::Get().GetUserConfigDir();
}

namespace {

// The file's lines that the configuration class can take; empty for a file
// that is missing or cannot be read.
std::string settingsText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return {};
  std::string bytes(MAX_SETTINGS_FILE_BYTES, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return cleanSettingsText(bytes);
}

std::unique_ptr<wxFileConfig> openFile(const std::string& name) {
  const std::string text = settingsText(name);
  wxMemoryInputStream in(text.data(), text.size());
  return std::make_unique<wxFileConfig>(in, wxConvUTF8);
}

// Reads the file afresh, applies the changes and writes it; false and error
// when the file could not be written.
bool writeChanges(const std::string& name,
                  const std::vector<std::pair<wxString, wxString>>& changes, std::string& error) {
  const std::unique_ptr<wxFileConfig> fresh = openFile(name);
  for (const auto& change : changes) fresh->Write(change.first, change.second);
  wxString text;
  wxStringOutputStream out(&text, wxConvUTF8);
  if (!fresh->Save(out, wxConvUTF8)) {
    error = "its text could not be made";
    return false;
  }
  return writeFileBytes(name, text.utf8_string(), error);
}

}  // namespace

Settings::Settings(const wxString& appDir, bool forWriting,
                   const std::function<bool(const std::string&)>& canWrite)
    : writing(forWriting) {
  const std::string folder = userSettingsFolder().utf8_string();
  const std::string app = appDir.utf8_string();
  if (!forWriting) {
    for (const std::string& name : settingsFilesToRead(app, folder, canWrite)) {
      layers.push_back(openFile(name));
      file = wxString::FromUTF8(name);
    }
    return;
  }
  const std::string target = chooseSettingsFile(app, folder, canWrite);
  // The first write to the new name keeps what a file of the old name held.
  if (target == primarySettingsFile(app, folder)) carryOverOldSettingsFile(app, folder);
  file = wxString::FromUTF8(target);
  fallback = fallbackSettingsFile(folder);
  layers.push_back(openFile(target));
}

Settings::~Settings() {
  if (!writing || changes.empty()) return;
  const std::string target = file.utf8_string();
  std::string error;
  if (writeChanges(target, changes, error)) return;
  // A folder that takes no file, or a file that looked writable and is not:
  // the choice is kept in the per-user file, which is read over this one.
  std::string fallbackError;
  if (fallback != target && writeChanges(fallback, changes, fallbackError)) return;
  prompts::inform("The settings could not be written to " + target + " (" + error + ")" +
                      (fallback != target ? " nor to " + fallback + " (" + fallbackError + ")"
                                          : std::string()) +
                      ".",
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

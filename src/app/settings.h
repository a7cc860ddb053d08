// The settings files: text configuration files opened for one operation and
// closed (written back when changed) when the Settings object goes away.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/app_paths.h"

class wxFileConfig;

// The per-user settings folder (userConfigFolder).
wxString userSettingsFolder();

// Values are read from the files' lines that the toolkit's class can parse
// (others are ignored), each cut to MAX_SETTINGS_VALUE_BYTES.
class Settings {
 public:
  // An object for reading reads every file of settingsFilesToRead, a later
  // one's keys winning; one for writing reads and writes the file writes go to
  // (chooseSettingsFile). canWrite decides whether the primary file can be
  // written (canWriteFile unless a test gives its own).
  explicit Settings(const wxString& appDir, bool forWriting = false,
                    const std::function<bool(const std::string&)>& canWrite = canWriteFile);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Left unchanged when the key is missing. Keys match whatever their case.
  void read(const wxString& key, wxString& value);
  void read(const wxString& key, int& value);
  // Only for an object made for writing.
  void write(const wxString& key, const wxString& value);

  // The file this object writes to; for reading, the last file read (empty
  // when there is none).
  const wxString& fileName() const { return file; }

 private:
  wxString file;
  // Looked up from the last: the first that has the key gives its value.
  std::vector<std::unique_ptr<wxFileConfig>> layers;
  bool writing = false;
  // What write() was given, in order: only these keys are written, into the
  // file as it is when this object goes away.
  std::vector<std::pair<wxString, wxString>> changes;
  // Where the changes go when the chosen file cannot be written.
  std::string fallback;
};

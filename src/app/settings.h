// The settings file: a text configuration file opened for one operation and
// closed (written back when changed) when the Settings object goes away.
#pragma once

#include <wx/string.h>

#include <memory>

class wxFileConfig;

// The per-user settings folder of the toolkit.
wxString userSettingsFolder();

class Settings {
 public:
  // forWriting chooses where the file is when the primary one cannot be
  // written (the per-user folder then); see chooseSettingsFile.
  explicit Settings(const wxString& appDir, bool forWriting = false);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Left unchanged when the key is missing. Keys match whatever their case.
  void read(const wxString& key, wxString& value);
  void read(const wxString& key, int& value);
  void write(const wxString& key, const wxString& value);

  // The file name this object reads and writes.
  const wxString& fileName() const { return file; }

 private:
  wxString file;
  std::unique_ptr<wxFileConfig> config;
};

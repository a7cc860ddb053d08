// The settings files through the toolkit's text configuration class.
#include "app/settings.h"

#include <wx/fileconf.h>
#include <wx/stdpaths.h>

#include <climits>

wxString userSettingsFolder() {
  return wxStandardPaths::Get().GetUserConfigDir();
}

namespace {

std::unique_ptr<wxFileConfig> openFile(const std::string& name) {
  return std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(name),
                                        wxString(), wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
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
  layers.push_back(openFile(target));
}

Settings::~Settings() = default;  // destroying the objects writes a changed file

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
}

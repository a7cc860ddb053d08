// The settings file through the toolkit's text configuration class.
#include "app/settings.h"

#include <wx/fileconf.h>
#include <wx/stdpaths.h>

#include "app/app_paths.h"

wxString userSettingsFolder() {
  return wxStandardPaths::Get().GetUserConfigDir();
}

Settings::Settings(const wxString& appDir, bool forWriting) {
  const std::string folder = userSettingsFolder().utf8_string();
  const std::string chosen = chooseSettingsFile(appDir.utf8_string(), folder, forWriting);
  // The primary file keeps its historic name, "\vorn.cfg" after appDir, given
  // as such (a relative one lands in the per-user folder).
  if (chosen == primarySettingsFile(appDir.utf8_string(), folder)) {
    file = appDir + "\\vorn.cfg";
  } else {
    file = wxString::FromUTF8(chosen);
  }
  config = std::make_unique<wxFileConfig>(wxString(), wxString(), file, wxString(),
                                          wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
}

Settings::~Settings() = default;  // destroying the object writes a changed file

void Settings::read(const wxString& key, wxString& value) {
  wxString found;
  if (config->Read(key, &found)) value = found;
}

void Settings::read(const wxString& key, int& value) {
  long found = 0;
  if (config->Read(key, &found)) value = static_cast<int>(found);
}

void Settings::write(const wxString& key, const wxString& value) {
  config->Write(key, value);
}

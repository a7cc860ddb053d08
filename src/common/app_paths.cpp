// The application folder, data file look-up and the settings file locations.
#include "common/app_paths.h"

#include <filesystem>

#include "common/file_system.h"

namespace {

bool isFile(const std::string& path) {
  if (path.empty()) return false;
  const FileKind kind = fileFacts(path).kind;
  return kind == FileKind::Regular || kind == FileKind::Other;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string pathOnly(const std::string& path) {
  const auto last = path.find_last_of("/\\");
  if (last == std::string::npos) return {};
  // The root folder keeps its slash.
  if (last == 0) return path.substr(0, 1);
  return path.substr(0, last);
}

std::string findAppDir(const std::string& invocationName, const std::string& pathList) {
  if (invocationName.empty()) return {};
  if (invocationName[0] == '/') return pathOnly(invocationName);
  const std::string rooted = "/" + invocationName;
  if (isFile(rooted)) return pathOnly(rooted);
  std::size_t start = 0;
  while (start <= pathList.size()) {
    auto end = pathList.find(':', start);
    if (end == std::string::npos) end = pathList.size();
    const std::string folder = pathList.substr(start, end - start);
    // Only absolute folders: the current folder is not consulted.
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = joined(folder, invocationName);
      if (isFile(candidate)) return pathOnly(candidate);
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> dataFileCandidates(const std::string& relative,
                                            const std::string& appDir) {
  std::vector<std::string> candidates = {relative};
  if (!appDir.empty()) {
    candidates.push_back(joined(appDir, relative));
    candidates.push_back(joined(appDir, "../share/vorn/" + relative));
  }
  return candidates;
}

std::string findDataFile(const std::string& relative, const std::string& appDir) {
  // Only a regular file (or a link to one) is data: a named pipe would block
  // its reader, a device node would be read as if it were the file.
  for (const std::string& candidate : dataFileCandidates(relative, appDir)) {
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

std::string primarySettingsFile(const std::string& appDir, const std::string& userConfigDir) {
  if (appDir.empty()) return fallbackSettingsFile(userConfigDir);
  return joined(appDir, "vorn.cfg");
}

std::string fallbackSettingsFile(const std::string& userConfigDir) {
  return joined(userConfigDir, "vorn.cfg");
}

std::string oldPrimarySettingsFile(const std::string& appDir, const std::string& userConfigDir) {
  const std::string name = appDir + "\\vorn.cfg";
  if (name[0] == '/') return name;
  return joined(userConfigDir, name);
}

std::string chooseSettingsFile(const std::string& appDir, const std::string& userConfigDir,
                               const std::function<bool(const std::string&)>& canWrite) {
  const std::string primary = primarySettingsFile(appDir, userConfigDir);
  return canWrite(primary) ? primary : fallbackSettingsFile(userConfigDir);
}

std::vector<std::string> settingsFilesToRead(
    const std::string& appDir, const std::string& userConfigDir,
    const std::function<bool(const std::string&)>& canWrite) {
  std::vector<std::string> files;
  const std::string primary = primarySettingsFile(appDir, userConfigDir);
  // Users of earlier versions keep their settings: the file they have is read
  // until one of the new name exists.
  const std::string old = oldPrimarySettingsFile(appDir, userConfigDir);
  if (isRegularFile(primary)) {
    files.push_back(primary);
  } else if (isRegularFile(old)) {
    files.push_back(old);
  }
  // What was written to the per-user file because the primary one could not be
  // written lies over the primary one, which still gives every key it alone has.
  // So is the per-user file while there is no primary one: a write that failed
  // on a primary file that looked writable went there.
  const std::string fallback = fallbackSettingsFile(userConfigDir);
  const bool writtenThere = chooseSettingsFile(appDir, userConfigDir, canWrite) != primary;
  if (fallback != primary && isRegularFile(fallback) && (writtenThere || files.empty()))
    files.push_back(fallback);
  return files;
}

bool carryOverOldSettingsFile(const std::string& appDir, const std::string& userConfigDir) {
  const std::string primary = primarySettingsFile(appDir, userConfigDir);
  const std::string old = oldPrimarySettingsFile(appDir, userConfigDir);
  if (isRegularFile(primary) || !isRegularFile(old)) return true;
  std::error_code error;
  std::filesystem::copy_file(old, primary, error);
  return !error;
}

// The user's folders on Windows: the settings and the state that outlives a
// window (recovery files, notes of saves cut short) share the program's
// folder in the user's local application data (%LOCALAPPDATA%\Vorn); and
// whether a settings file can be written there.
#include "common/app_folders.h"

#include <shlobj.h>
#include <stdlib.h>

#include <cwchar>

#include "common/app_paths.h"
#include "common/windows/windows_files.h"

namespace {

// The user's local application data folder: the system's known folder, else
// the variable that names it; empty when neither gives one.
std::string localApplicationData() {
  std::string folder;
  PWSTR known = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known)) &&
      known)
    folder = utf8Text(known, std::wcslen(known));
  CoTaskMemFree(known);
  if (folder.empty()) {
    const wchar_t* variable = _wgetenv(L"LOCALAPPDATA");
    if (variable) folder = utf8Text(variable, std::wcslen(variable));
  }
  return folder;
}

std::string programFolder() {
  const std::string base = localApplicationData();
  return base.empty() ? std::string() : base + "\\Vorn";
}

}  // namespace

std::string userConfigFolder() {
  const std::string folder = programFolder();
  // Without the known folder, the root of the current drive, as the root
  // folder is the last resort elsewhere.
  if (folder.empty()) return "\\";
  // The settings file is written into it without making folders first: it
  // is made here (its parent is the system's and exists).
  CreateDirectoryW(widePath(folder).c_str(), nullptr);
  return folder;
}

std::string stateFolder() {
  return programFolder();
}

bool canWriteFile(const std::string& path) {
  // A device is never opened to find out.
  if (isDeviceName(path)) return false;
  const std::wstring wide = widePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A folder is never written: it is not replaced by a file either.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // Opened for writing and closed at once, nothing written: the access
    // lists and the read-only mark decide. Another program that holds it
    // open does not make it unwritable for good.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular;
  }
  // The access lists decide whether a folder takes a new file, and only an
  // attempt tells: a file that goes again when it is closed.
  const std::wstring probe = widePath(folderOf(path) + "\\.vorn-probe-" + uniqueSuffix());
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

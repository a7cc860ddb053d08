// The private folder and the files made new in it, on Windows. No access
// lists are set here: the per-user folders (under the user's profile, where
// these files live) are the user's own by default, open to the user, the
// system and its administrators only, and what is made in them inherits
// that. A file's "mode 0600" and a folder's "0700" are that inherited
// privacy on this system.
#include "common/private_files.h"

#include "common/windows/windows_files.h"

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The length of the part of an absolute path that is never made ("C:\",
// "\\server\share\"); 0 for a path that is not absolute.
std::size_t rootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) return 3;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // The server's name and the share's.
    std::size_t at = path.find_first_of("/\\", 2);
    if (at == std::string::npos) return 0;
    at = path.find_first_of("/\\", at + 1);
    return at == std::string::npos ? path.size() : at + 1;
  }
  return 0;
}

}  // namespace

bool makePrivateFolder(const std::string& folder, std::string& error) {
  const std::size_t root = rootLength(folder);
  if (root == 0) {
    error = "there is no folder for it (the user's local application data folder is not known)";
    return false;
  }
  // The missing parents too, each inheriting the privacy of the one above.
  for (std::size_t at = folder.find_first_of("/\\", root);;
       at = folder.find_first_of("/\\", at + 1)) {
    const std::string part = folder.substr(0, at);
    if (part.size() > root && !isSeparator(part.back()) &&
        !CreateDirectoryW(widePath(part).c_str(), nullptr)) {
      const DWORD code = GetLastError();
      // A folder on the way that exists may answer "access denied" to an
      // attempt to make it again.
      const DWORD attributes = GetFileAttributesW(widePath(part).c_str());
      const bool isFolder =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      if (!isFolder) {
        error = "the folder " + part + " cannot be made (" + systemMessage(code) + ")";
        return false;
      }
    }
    if (at == std::string::npos) break;
  }
  const DWORD attributes = GetFileAttributesW(widePath(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "the folder " + folder + " cannot be opened (" +
            (attributes == INVALID_FILE_ATTRIBUTES ? lastSystemMessage()
                                                   : systemMessage(ERROR_DIRECTORY)) +
            ")";
    return false;
  }
  return true;
}

NewFile writeNewPrivateFile(const std::string& folder, const std::string& name,
                            const std::string& bytes, std::string& error) {
  // Made exclusively: what is at the temporary name (a link included) makes
  // the attempt fail instead of being opened.
  std::string temp;
  const HANDLE file = makeTemporary(folder + "\\." + name + "-", temp);
  if (file == INVALID_HANDLE_VALUE) {
    error = lastSystemMessage();
    return NewFile::Failed;
  }
  bool ok = writeAllBytes(file, bytes) && FlushFileBuffers(file);
  DWORD why = ok ? 0 : GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    why = GetLastError();
  }
  const std::wstring wideTemp = widePath(temp);
  if (!ok) {
    DeleteFileW(wideTemp.c_str());
    error = systemMessage(why);
    return NewFile::Failed;
  }
  // Without MOVEFILE_REPLACE_EXISTING the rename fails when the name is had,
  // by a file, a folder or a link alike; the new name is on disk when it
  // returns.
  if (!MoveFileExW(wideTemp.c_str(), widePath(folder + "\\" + name).c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
    why = GetLastError();
    DeleteFileW(wideTemp.c_str());
    if (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS) return NewFile::NameTaken;
    error = systemMessage(why);
    return NewFile::Failed;
  }
  return NewFile::Written;
}

// Saving a file safely on Windows: a temporary file put in the old one's
// place in one step by ReplaceFileW (which keeps the old file's permissions,
// attributes and creation time), or, where that would change the file (one
// with other hard links) or cannot be done, a rewrite in place behind a
// backup copy and a note of it.
#include "common/safe_save.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/file_system.h"
#include "common/private_files.h"
#include "common/windows/windows_files.h"

namespace {

// Reads an open file to its end.
bool readAll(HANDLE file, std::string& bytes) {
  std::vector<char> chunk(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
      return false;
    if (got == 0) return true;
    bytes.append(chunk.data(), got);
  }
}

// Puts bytes into the open file from its start and cuts it to their length.
bool overwrite(HANDLE file, const std::string& bytes) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && writeAllBytes(file, bytes) &&
         SetEndOfFile(file) && FlushFileBuffers(file);
}

// Writes bytes to a new file made from base and closes it; its name, or ""
// (the file gone) when it could not be written whole.
std::string writeNewCopy(const std::string& base, const std::string& bytes) {
  std::string name;
  const HANDLE file = makeTemporary(base, name);
  if (file == INVALID_HANDLE_VALUE) return "";
  const bool ok = writeAllBytes(file, bytes) && FlushFileBuffers(file);
  if (!CloseHandle(file) || !ok) {
    DeleteFileW(widePath(name).c_str());
    return "";
  }
  return name;
}

// A copy of the file's present bytes beside it, for as long as the file is
// rewritten in place; "" when the folder takes no new file (the copy in
// memory is then the only one).
std::string writeBackup(const std::string& path, const std::string& old) {
  std::string name = writeNewCopy(path + ".", old);
  // A name at the length limit leaves no room for the suffix: a short one.
  if (name.empty()) name = writeNewCopy(folderOf(path) + "\\.vorn-backup-", old);
  return name;
}

std::string saveNoteFolder;

// A note naming the file rewritten in place and its backup, on disk before the
// rewrite starts; "" when none could be written (the save goes on: the backup
// is still there, only unnamed).
std::string writeSaveNote(const std::string& path, const std::string& backup) {
  if (saveNoteFolder.empty() || backup.empty()) return "";
  std::string ignored;
  if (!makePrivateFolder(saveNoteFolder, ignored)) return "";
  return writeNewCopy(saveNoteFolder + "\\save-", path + "\n" + backup + "\n");
}

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Writes the file in place: its hard links, permissions and attributes stay.
// A backup copy is made on disk first (it survives a crash half-way). When
// the write fails the old text is put back; the backup goes once the file
// holds either text whole, and stays, named in the error, when it does not.
bool writeInPlace(const std::string& path, const std::string& bytes, std::string& error) {
  const std::wstring wide = widePath(path);
  std::string old;
  const HANDLE in = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE || !readAll(in, old)) {
    error = lastSystemMessage();
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    return false;
  }
  CloseHandle(in);
  const std::string backup = writeBackup(path, old);
  const std::string note = writeSaveNote(path, backup);
  // The backup goes first, then its note: a note never names a file that is gone.
  const auto dropBackup = [&] {
    if (backup.empty()) return;
    DeleteFileW(widePath(backup).c_str());
    if (!note.empty()) DeleteFileW(widePath(note).c_str());
  };
  const HANDLE out = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    error = lastSystemMessage();
    dropBackup();
    return false;
  }
  if (overwrite(out, bytes)) {
    if (CloseHandle(out)) {
      dropBackup();
      return true;
    }
    error = lastSystemMessage();
    if (!backup.empty()) error += "; the former text is kept in " + backup;
    return false;
  }
  error = lastSystemMessage();
  const bool restored = overwrite(out, old);
  CloseHandle(out);
  if (restored) {
    dropBackup();
  } else if (!backup.empty()) {
    error += "; the former text is kept in " + backup;
  }
  return false;
}

// The file a path leads to when the path is a link (or a junction on the
// way ends in one); the path itself otherwise, or when it leads nowhere.
std::string fileBehind(const std::string& path) {
  const std::wstring wide = widePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  const HANDLE file = CreateFileW(wide.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring final(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, &final[0], static_cast<DWORD>(final.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= final.size()) return path;
  final.resize(length);
  // The system names it in the long form; the usual one reads better in
  // messages and serves below the length limit.
  if (final.size() < MAX_PATH - 12) {
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
      final = L"\\\\" + final.substr(8);
    } else if (final.compare(0, 4, L"\\\\?\\") == 0) {
      final = final.substr(4);
    }
  }
  return utf8Text(final);
}

bool canOpenForWriting(const std::string& path) {
  const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, SHARE_ALL, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

enum class Placed { Done, Failed, InPlace };

// Gives the written temporary file the target's name. An existing target is
// replaced in one step; where the file system cannot do that, a plain rename
// over it does the same but for the permissions. A target another program
// holds open without letting it be replaced may still be rewritten in place.
Placed putInPlace(const std::string& temp, const std::string& path, bool exists,
                  std::string& error) {
  const std::wstring wideTemp = widePath(temp), widePathName = widePath(path);
  if (!exists) {
    if (MoveFileExW(wideTemp.c_str(), widePathName.c_str(), MOVEFILE_WRITE_THROUGH))
      return Placed::Done;
    error = lastSystemMessage();
    return Placed::Failed;
  }
  if (ReplaceFileW(widePathName.c_str(), wideTemp.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr))
    return Placed::Done;
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The old file is gone and the new text lies whole under the
      // temporary name: it is given the name, or named in the error.
      if (MoveFileExW(wideTemp.c_str(), widePathName.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Placed::Done;
      error = lastSystemMessage() + "; the new text is kept in " + temp;
      return Placed::Failed;
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Placed::InPlace;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      if (MoveFileExW(wideTemp.c_str(), widePathName.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Placed::Done;
      break;
    default:
      break;
  }
  error = systemMessage(code);
  DeleteFileW(wideTemp.c_str());
  return Placed::Failed;
}

}  // namespace

void setSaveNoteFolder(const std::string& folder) {
  saveNoteFolder = folder;
}

bool writeFileBytes(const std::string& givenPath, const std::string& bytes, std::string& error) {
  // A link is followed, so the file it names is replaced, not the link.
  const std::string path = fileBehind(givenPath);
  const FileFacts target = fileFacts(path);
  const bool exists = target.kind == FileKind::Regular || target.kind == FileKind::Folder ||
                      target.kind == FileKind::Other;
  // Never replace a folder, a named pipe or a device by a file.
  if (target.kind == FileKind::Folder) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (target.kind == FileKind::Other) {
    error = NOT_A_REGULAR_FILE;
    return false;
  }
  // Replacing a file by a new one would cut its other hard links off.
  if (exists && target.links > 1) return writeInPlace(path, bytes, error);
  std::string temp;
  const HANDLE file = makeTemporary(path + ".", temp);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    // A folder that takes no new file may still hold a writable target.
    if (exists && canOpenForWriting(path)) return writeInPlace(path, bytes, error);
    error = systemMessage(why);
    return false;
  }
  // A new file gets what the folder gives new files, as any other program's.
  bool ok = writeAllBytes(file, bytes) && FlushFileBuffers(file);
  DWORD why = GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    why = GetLastError();
  }
  if (!ok) {
    DeleteFileW(widePath(temp).c_str());
    error = systemMessage(why);
    return false;
  }
  switch (putInPlace(temp, path, exists, error)) {
    case Placed::Done:
      return true;
    case Placed::Failed:
      return false;
    case Placed::InPlace:
      break;
  }
  DeleteFileW(widePath(temp).c_str());
  return writeInPlace(path, bytes, error);
}

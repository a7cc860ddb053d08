// Files and folders on Windows.
#include "common/file_system.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "common/windows/windows_files.h"

namespace {

// 100 ns steps from 1601 to 1970, the start of the times the layers above use.
constexpr long long EPOCH_OFFSET_TICKS = 116444736000000000LL;

long long nsSince1970(const FILETIME& time) {
  const long long ticks = static_cast<long long>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - EPOCH_OFFSET_TICKS) * 100;
}

std::uint64_t joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool sameLetters(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

bool isDeviceName(const std::string& path) {
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) &&
      (path[2] == '.' || path[2] == '?') && isSeparator(path[3])) {
    const std::string rest = path.substr(4);
    const bool drive = rest.size() >= 3 && rest[1] == ':' && isSeparator(rest[2]);
    const bool share =
        rest.size() >= 4 && sameLetters(rest.substr(0, 3), "UNC") && isSeparator(rest[3]);
    if (!drive && !share) return true;
  }
  const auto last = path.find_last_of("/\\:");
  std::string name = last == std::string::npos ? path : path.substr(last + 1);
  // The system drops the extension, and spaces and dots at the end.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  static const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$",
                                        "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6",
                                        "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
                                        "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",   "LPT9"};
  for (const char* device : DEVICES) {
    if (sameLetters(name, device)) return true;
  }
  return false;
}

namespace {

// The missing-file errors; any other failure leaves the kind unknown.
bool isMissing(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

HANDLE handleOf(long long number) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
}

}  // namespace

std::wstring wideText(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
  return wide;
}

std::string utf8Text(const wchar_t* wide, std::size_t length) {
  if (length == 0) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &text[0], size, nullptr, nullptr);
  return text;
}

std::wstring widePath(const std::string& utf8) {
  std::wstring wide = wideText(utf8);
  // Below this length (that of a folder name the system still takes) the
  // plain form serves; a prefixed one is passed on as it is.
  constexpr std::size_t PLAIN_LIMIT = MAX_PATH - 12;
  if (wide.size() < PLAIN_LIMIT || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.compare(0, 2, L"\\\\") == 0 && full.compare(0, 4, L"\\\\.\\") != 0)
    return L"\\\\?\\UNC\\" + full.substr(2);
  return wide;
}

std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? utf8Text(text, length) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) message = "system error " + std::to_string(code);
  return message;
}

std::string lastSystemMessage() {
  return systemMessage(GetLastError());
}

std::string folderOf(const std::string& path) {
  const auto last = path.find_last_of("/\\");
  if (last == std::string::npos) return ".";
  if (last == 0) return path.substr(0, 1);
  // "C:\name" lies in "C:\", not in "C:" (the current folder of drive C).
  if (last == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, last);
}

bool writeAllBytes(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

std::string uniqueSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // splitmix64 over the time, the process and a count: well spread bits.
  std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^
                    (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40) ^
                    (++counter * 0x9E3779B97F4A7C15ULL);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'a');
  for (char& c : suffix) {
    c = LETTERS[x % 36];
    x /= 36;
  }
  return suffix;
}

HANDLE makeTemporary(const std::string& base, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + uniqueSuffix();
    const HANDLE file = CreateFileW(widePath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      name = candidate;
      return file;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

FileFacts fileFacts(const std::string& path, bool followLink) {
  FileFacts facts;
  if (path.empty()) return facts;
  if (isDeviceName(path)) {
    facts.kind = FileKind::Other;
    return facts;
  }
  // Opened for its facts only (no access to its bytes): every share mode of
  // another program lets this through, and a folder opens too.
  const HANDLE file = CreateFileW(
      widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (!isMissing(code)) {
      facts.kind = FileKind::Unknown;
      facts.error = systemMessage(code);
    }
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    facts.kind = FileKind::Other;
  } else if (!GetFileInformationByHandle(file, &info)) {
    facts.kind = FileKind::Unknown;
    facts.error = lastSystemMessage();
  } else {
    // Not followed, a link (or any reparse point) is itself looked at.
    facts.kind = !followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                     ? FileKind::Other
                 : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                                                                      : FileKind::Regular;
    facts.size = joined(info.nFileSizeHigh, info.nFileSizeLow);
    facts.device = info.dwVolumeSerialNumber;
    facts.inode = joined(info.nFileIndexHigh, info.nFileIndexLow);
    facts.links = info.nNumberOfLinks;
    facts.modifiedNs = nsSince1970(info.ftLastWriteTime);
  }
  CloseHandle(file);
  return facts;
}

bool isRegularFile(const std::string& path) {
  return fileFacts(path).kind == FileKind::Regular;
}

RegularFile::~RegularFile() {
  close();
}

bool RegularFile::open(const std::string& path, std::string& error, bool followLink) {
  close();
  if (isDeviceName(path)) {
    error = NOT_A_REGULAR_FILE;
    return false;
  }
  const std::wstring wide = widePath(path);
  // Looked at before the open: the attributes are those of a link itself,
  // and a link to a folder carries the folder's mark.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    error = lastSystemMessage();
    return false;
  }
  const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                        (followLink ? 0 : static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  if (data.dwFileAttributes & refused) {
    error = NOT_A_REGULAR_FILE;
    return false;
  }
  // Others may go on reading, writing, renaming or removing it meanwhile, as
  // on the other systems.
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                      (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                  nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = lastSystemMessage();
    return false;
  }
  // Again on what was opened, in case the name was given to something else.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & refused)) {
    error = NOT_A_REGULAR_FILE;
    CloseHandle(file);
    return false;
  }
  handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
  return true;
}

bool RegularFile::size(std::uint64_t& bytes, std::string& error) const {
  LARGE_INTEGER length{};
  if (handle_ < 0) {
    error = systemMessage(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!GetFileSizeEx(handleOf(handle_), &length)) {
    error = lastSystemMessage();
    return false;
  }
  bytes = length.QuadPart > 0 ? static_cast<std::uint64_t>(length.QuadPart) : 0;
  return true;
}

bool RegularFile::read(char* buffer, std::size_t length, std::size_t& got, std::string& error) {
  got = 0;
  while (got < length) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - got, 1u << 30));
    DWORD count = 0;
    if (!ReadFile(handleOf(handle_), buffer + got, chunk, &count, nullptr)) {
      error = lastSystemMessage();
      return false;
    }
    if (count == 0) break;
    got += count;
  }
  return true;
}

void RegularFile::close() {
  if (handle_ >= 0) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

std::vector<std::string> namesInFolder(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(widePath(folder + "\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = utf8Text(found.cFileName, std::wcslen(found.cFileName));
    if (name == "." || name == "..") continue;
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool removeFile(const std::string& path) {
  const std::wstring wide = widePath(path);
  if (DeleteFileW(wide.c_str())) return true;
  // A link to a folder (or a junction) is removed as a folder is, and only
  // the link goes.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const DWORD linkToFolder = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & linkToFolder) == linkToFolder &&
         RemoveDirectoryW(wide.c_str());
}

// A stop action runs on a thread the system starts for it on Windows, not in
// place of the interrupted code: asking for memory there is safe.
void removeFileNow(const char* path) {
  removeFile(path);
}

void removeEmptyFolderNow(const char* path) {
  RemoveDirectoryW(widePath(path).c_str());
}

std::string makeTemporaryFolder(const std::string& prefix, std::string& error) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) {
    error = lastSystemMessage();
    return {};
  }
  // The system's folder for temporary files lies in the user's profile,
  // which only the user (and the system's administrators) may enter: a
  // folder made in it inherits that.
  std::string base = utf8Text(temp, length);
  if (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  base += "\\" + prefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + uniqueSuffix();
    if (CreateDirectoryW(widePath(candidate).c_str(), nullptr)) return candidate;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) {
      error = systemMessage(code);
      return {};
    }
  }
  error = systemMessage(ERROR_ALREADY_EXISTS);
  return {};
}

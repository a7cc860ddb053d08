// Program file text: encoding detection, round-trip encoding, safe writing.
#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/private_files.h"

std::size_t utf8CharacterLength(const std::string& bytes, std::size_t at, char32_t* value) {
  if (at >= bytes.size()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const unsigned char c = s[at];
  if (c < 0x80) {
    if (value) *value = c;
    return 1;
  }
  std::size_t extra;
  char32_t cp;
  char32_t minimum;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (n - at <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((s[at + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[at + k] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (value) *value = cp;
  return extra + 1;
}

bool isValidUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8CharacterLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string latin1ToUtf8(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 4);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

LoadedText decodeText(const std::string& bytes) {
  LoadedText result;
  if (isValidUtf8(bytes)) {
    result.utf8 = bytes;
    result.encoding = TextEncoding::Utf8;
    return result;
  }
  result.encoding = TextEncoding::Latin1;
  result.utf8 = latin1ToUtf8(bytes);
  return result;
}

std::string encodeText(const std::string& utf8, TextEncoding wanted, TextEncoding* used) {
  if (wanted == TextEncoding::Latin1) {
    std::string out;
    out.reserve(utf8.size());
    bool fits = true;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        out += utf8[i];
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
        out +=
            static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        ++i;
      } else {
        fits = false;
        break;
      }
    }
    if (fits) {
      if (used) *used = TextEncoding::Latin1;
      return out;
    }
  }
  if (used) *used = TextEncoding::Utf8;
  return utf8;
}

namespace {

const char NOT_A_REGULAR_FILE[] = "not a regular file";

// Reads a descriptor to its end, or up to limit bytes.
bool readAll(int fd, std::string& bytes, std::size_t limit = static_cast<std::size_t>(-1)) {
  std::vector<char> chunk(65536);
  for (;;) {
    const std::size_t room = std::min(chunk.size(), limit - bytes.size());
    if (room == 0) return true;
    const ssize_t got = ::read(fd, chunk.data(), room);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

// Why a path that exists cannot be taken as a program file, or "" when it can.
std::string refusalFor(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return NOT_A_REGULAR_FILE;
  return "";
}

}  // namespace

std::string sizeText(unsigned long long bytes) {
  char text[64];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", bytes);
  } else if (bytes < (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1ull << 30));
  }
  return text;
}

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<unsigned long long>(st.st_size);
  stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   const FileReadRules& rules) {
  // Only a regular file is read. A named pipe would block the open and the read
  // until a writer came, and a device node could have no end: checked before
  // the open, and again on what was opened (without blocking) in case the path
  // changed in between.
  struct stat st {};
  if ((rules.followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!(error = refusalFor(st)).empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                          (rules.followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !(error = refusalFor(st)).empty()) {
    if (error.empty()) error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // Checked before anything is allocated: a huge file would end the program.
  const auto size = static_cast<unsigned long long>(st.st_size);
  if (size > rules.maxBytes && !rules.cut) {
    error = "it has " + sizeText(size) + "; a program file can have at most " +
            sizeText(rules.maxBytes);
    ::close(fd);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min<unsigned long long>(size, rules.maxBytes)));
  const bool ok = readAll(fd, bytes, rules.maxBytes);
  if (!ok) error = std::strerror(errno);
  ::close(fd);
  return ok;
}

bool readTextFile(const std::string& path, LoadedText& text, std::string& error,
                  std::size_t maxBytes) {
  FileReadRules rules;
  rules.maxBytes = maxBytes;
  std::string bytes;
  if (!readFileBytes(path, bytes, error, rules)) return false;
  text = decodeText(bytes);
  return true;
}

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A new file named from pattern (its last six characters "XXXXXX"); -1 when
// none can be made. name receives the file's name.
int makeTemporary(const std::string& pattern, std::string& name) {
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd >= 0) name.assign(buffer.data());
  return fd;
}

// Puts bytes into the open file from its start and cuts it to their length.
bool overwrite(int fd, const std::string& bytes) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && writeAllBytes(fd, bytes) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// A copy of the file's present bytes beside it, for as long as the file is
// rewritten in place; "" when the folder takes no new file (the copy in
// memory is then the only one).
std::string writeBackup(const std::string& path, const std::string& old) {
  std::string name;
  int fd = makeTemporary(path + ".XXXXXX", name);
  // A name at the length limit leaves no room for the suffix: a short one.
  if (fd < 0) fd = makeTemporary(folderOf(path) + "/.vorn-backup-XXXXXX", name);
  if (fd < 0) return "";
  const bool ok = writeAllBytes(fd, old) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) {
    ::unlink(name.c_str());
    return "";
  }
  return name;
}

std::string saveNoteFolder;

// A note naming the file rewritten in place and its backup, on disk before the
// rewrite starts; "" when none could be written (the save goes on: the backup
// is still there, only unnamed).
std::string writeSaveNote(const std::string& path, const std::string& backup) {
  if (saveNoteFolder.empty() || backup.empty()) return "";
  // The note names the user's files: it is the user's alone, made new
  // (mkstemp never opens what is there, a link included).
  std::string ignored;
  if (!makePrivateFolder(saveNoteFolder, ignored)) return "";
  std::string note;
  const int fd = makeTemporary(saveNoteFolder + "/save-XXXXXX", note);
  if (fd < 0) return "";
  const std::string text = path + "\n" + backup + "\n";
  const bool ok = writeAllBytes(fd, text) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) {
    ::unlink(note.c_str());
    return "";
  }
  return note;
}

// Writes the file in place, keeping its inode: its hard links, owner, group
// and permission bits stay. A backup copy is made on disk first (it survives a
// crash half-way). When the write fails the old text is put back; the backup
// goes once the file holds either text whole, and stays, named in the error,
// when it does not.
bool writeInPlace(const std::string& path, const std::string& bytes, std::string& error) {
  std::string old;
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0 || !readAll(in, old)) {
    error = std::strerror(errno);
    if (in >= 0) ::close(in);
    return false;
  }
  ::close(in);
  const std::string backup = writeBackup(path, old);
  const std::string note = writeSaveNote(path, backup);
  // The backup goes first, then its note: a note never names a file that is gone.
  const auto dropBackup = [&] {
    if (backup.empty()) return;
    ::unlink(backup.c_str());
    if (!note.empty()) ::unlink(note.c_str());
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    dropBackup();
    return false;
  }
  if (overwrite(fd, bytes)) {
    const bool closed = ::close(fd) == 0;
    if (closed) {
      dropBackup();
      return true;
    }
    error = std::strerror(errno);
    if (!backup.empty()) error += "; the former text is kept in " + backup;
    return false;
  }
  error = std::strerror(errno);
  const bool restored = overwrite(fd, old);
  ::close(fd);
  if (restored) {
    dropBackup();
  } else if (!backup.empty()) {
    error += "; the former text is kept in " + backup;
  }
  return false;
}

}  // namespace

void setSaveNoteFolder(const std::string& folder) {
  saveNoteFolder = folder;
}

bool writeFileBytes(const std::string& givenPath, const std::string& bytes, std::string& error) {
  // A symbolic link is followed, so the file it names is replaced, not the link.
  std::string path = givenPath;
  if (char* real = ::realpath(givenPath.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  // Never replace a folder, a named pipe or a device node by a file.
  if (exists && !(error = refusalFor(target)).empty()) return false;
  // Replacing a file through a new inode would cut its other hard links off.
  if (exists && target.st_nlink > 1) return writeInPlace(path, bytes, error);
  std::string temp;
  const int fd = makeTemporary(path + ".XXXXXX", temp);
  if (fd < 0) {
    const int why = errno;
    // A folder that takes no new file may still hold a writable target.
    if (exists && ::access(path.c_str(), W_OK) == 0) return writeInPlace(path, bytes, error);
    error = std::strerror(why);
    return false;
  }
  if (exists) {
    // A new file would belong to another owner or group than the target does.
    struct stat fresh {};
    if (::fstat(fd, &fresh) == 0 &&
        (fresh.st_uid != target.st_uid || fresh.st_gid != target.st_gid)) {
      ::close(fd);
      ::unlink(temp.c_str());
      return writeInPlace(path, bytes, error);
    }
  }
  const mode_t mode = exists ? (target.st_mode & 07777) : [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  bool ok = ::fchmod(fd, mode) == 0 && writeAllBytes(fd, bytes) && ::fsync(fd) == 0;
  int why = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = std::strerror(why);
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

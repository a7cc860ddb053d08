// Saving a file safely on a POSIX system: a temporary file renamed over the
// old one, or, where that would change the file, a rewrite in place behind a
// backup copy and a note of it.
#include "common/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/posix/posix_files.h"
#include "common/private_files.h"

namespace {

// Reads a descriptor to its end.
bool readAll(int fd, std::string& bytes) {
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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

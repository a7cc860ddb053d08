// Files and folders on a POSIX system.
#include "common/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/posix/posix_files.h"

// Looks up what paths name, and reads and writes bytes through descriptors, handing failures back
// as return values, with the system's text where there is a place for it. A RegularFile owns one
// descriptor from a successful open until close; its size and read work on that descriptor, so
// they stay with the file opened even if its name is later given to another.
long long modifiedNsOf(const struct stat& st) {
#if VORN_HAVE_ST_MTIM
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#else
  // The same time under the name BSD systems give it.
  return static_cast<long long>(st.st_mtimespec.tv_sec) * 1000000000LL + st.st_mtimespec.tv_nsec;
#endif
}

bool writeAllBytes(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next turn offers the 6
    // left from offset 4. On failure, earlier bytes may already be written.
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// mkstemp replaces the pattern's closing XXXXXX in place, hence the writable, null-terminated
// copy. The name is set only on success, and the caller then owns the open descriptor.
int makeTemporary(const std::string& pattern, std::string& name) {
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd >= 0) name.assign(buffer.data());
  return fd;
}

// An empty result means the file is accepted.
std::string refusalFor(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return NOT_A_REGULAR_FILE;
  return "";
}

FileFacts fileFacts(const std::string& path, bool followLink) {
  FileFacts facts;
  struct stat st {};
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    // ENOENT leaves the default kind, Missing; another failure, such as EACCES, means the name may
    // well exist, so it becomes Unknown with a reason.
    if (errno != ENOENT) {
      facts.kind = FileKind::Unknown;
      facts.error = std::strerror(errno);
    }
    return facts;
  }
  facts.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
               : S_ISDIR(st.st_mode) ? FileKind::Folder
                                     : FileKind::Other;
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  facts.links = static_cast<std::uint64_t>(st.st_nlink);
  facts.modifiedNs = modifiedNsOf(st);
  return facts;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RegularFile::~RegularFile() {
  close();
}

bool RegularFile::open(const std::string& path, std::string& error, bool followLink) {
  // The earlier file is let go first, so a failed open leaves the object closed.
  close();
  struct stat st {};
  if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = NOT_A_REGULAR_FILE;
    return false;
  }
  // Not blocking, in case the name has been given to a pipe since.
  const int fd = ::open(
      path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The reason is taken before the descriptor is closed, since close may change errno.
    error = S_ISREG(st.st_mode) ? std::strerror(errno) : NOT_A_REGULAR_FILE;
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

bool RegularFile::size(std::uint64_t& bytes, std::string& error) const {
  struct stat st {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &st) != 0) {
    // While closed, fstat is not called and errno would be stale, so EBADF stands in.
    error = std::strerror(handle_ < 0 ? EBADF : errno);
    return false;
  }
  bytes = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

bool RegularFile::read(char* buffer, std::size_t length, std::size_t& got, std::string& error) {
  got = 0;
  while (got < length) {
    const ssize_t count = ::read(static_cast<int>(handle_), buffer + got, length - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = std::strerror(errno);
      return false;
    }
    // Zero bytes means the end of the file: the result is still true, and got below length tells
    // the caller. After a failure got counts the bytes already in the buffer.
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return true;
}

void RegularFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  // Forgetting the number makes a second close harmless; the system may have given it to another
  // file by then.
  handle_ = -1;
}

std::vector<std::string> namesInFolder(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A name shorter than the prefix does not match, and an empty prefix matches every name. The
    // order is the one readdir gives, unsorted.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

void removeFileNow(const char* path) {
  ::unlink(path);
}

void removeEmptyFolderNow(const char* path) {
  ::rmdir(path);
}

std::string makeTemporaryFolder(const std::string& prefix, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR means /tmp, so the prefix "a-" gives the pattern /tmp/a-XXXXXX, whose
  // X's mkdtemp fills in.
  const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes it with mode 0700.
  if (!::mkdtemp(name.data())) {
    error = std::strerror(errno);
    return {};
  }
  return name.data();
}

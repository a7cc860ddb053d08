// The private folder and the files made new in it, on a POSIX system.
#include "common/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/posix/posix_files.h"

namespace {

// Gives temp the name final unless something has it already. Renaming
// without replacing is not known to every file system: a hard link does the
// same where it is not.
int nameWithoutReplacing(const std::string& temp, const std::string& final) {
#if VORN_HAVE_RENAMEAT2
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (::link(temp.c_str(), final.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

}  // namespace

bool makePrivateFolder(const std::string& folder, std::string& error) {
  if (folder.empty() || folder[0] != '/') {
    error = "there is no folder for it (HOME is not set)";
    return false;
  }
  // The missing parents are made private too, as the per-user folders are.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      error = "the folder " + part + " cannot be made (" + std::strerror(errno) + ")";
      return false;
    }
    if (slash == std::string::npos) break;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = "the folder " + folder + " cannot be opened (" + std::strerror(errno) + ")";
    if (fd >= 0) ::close(fd);
    return false;
  }
  bool ok = true;
  if (st.st_uid == ::geteuid()) {
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0) {
      error = "the folder " + folder + " cannot be made private (" + std::strerror(errno) + ")";
      ok = false;
    }
  } else if ((st.st_mode & 022) != 0) {
    error = "the folder " + folder + " belongs to another user and others can write into it";
    ok = false;
  }
  ::close(fd);
  return ok;
}

NewFile writeNewPrivateFile(const std::string& folder, const std::string& name,
                            const std::string& bytes, std::string& error) {
  // mkstemp makes the file exclusively (a link at its name is never
  // followed), with mode 0600.
  std::string temp;
  const int fd = makeTemporary(folder + "/." + name + "-XXXXXX", temp);
  if (fd < 0) {
    error = std::strerror(errno);
    return NewFile::Failed;
  }
  bool ok = ::fchmod(fd, 0600) == 0 && writeAllBytes(fd, bytes) && ::fsync(fd) == 0;
  int why = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (ok) why = nameWithoutReplacing(temp.c_str(), folder + "/" + name);
  if (!ok || why != 0) {
    ::unlink(temp.c_str());
    if (ok && why == EEXIST) return NewFile::NameTaken;
    error = std::strerror(why);
    return NewFile::Failed;
  }
  // Makes the new name itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return NewFile::Written;
}

// What the layers above know of files and folders, on every platform: what a
// path names, a regular file opened for reading (never a folder, a pipe or a
// device, and never blocking), the names in a folder and the removal of a
// file. Paths are UTF-8; the platform's files (src/common/posix/ here) turn
// them into its own. No descriptor or handle is seen above this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileKind {
  Missing,  // nothing has the name
  Unknown,  // it cannot be told (no permission on the way, a name too long ...)
  Regular,
  Folder,
  Other,  // a named pipe, a device node, a socket
};

// What a path named at one moment. With followLink false a symbolic link is
// itself looked at (its kind then is Other).
struct FileFacts {
  FileKind kind = FileKind::Missing;
  std::string error;  // why, for Unknown
  std::uint64_t size = 0, device = 0, inode = 0, links = 0;
  long long modifiedNs = 0;  // the last change of its bytes, in ns since 1970
};
FileFacts fileFacts(const std::string& path, bool followLink = true);

// True when path names a regular file (or a link to one).
bool isRegularFile(const std::string& path);

// A regular file open for reading, closed when it goes.
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens path when it is a regular file: checked before the open (a named
  // pipe would block it, a device could act on it) and again on what was
  // opened, in case the name was given to something else in between. With
  // followLink false a symbolic link at the path is refused. False with a
  // reason in error: the system's, or "not a regular file" (a folder too).
  bool open(const std::string& path, std::string& error, bool followLink = true);
  bool isOpen() const { return handle_ >= 0; }
  // Its size now; false (and error) when it cannot be told.
  bool size(std::uint64_t& bytes, std::string& error) const;
  // Reads up to length bytes from where the last read ended (fewer when the
  // file ends sooner) and sets got. False with the reason when a read fails.
  bool read(char* buffer, std::size_t length, std::size_t& got, std::string& error);
  void close();

 private:
  // The platform's descriptor or handle, as a number; -1 while closed.
  long long handle_ = -1;
};

// The names in folder that begin with prefix ("." and ".." never); none when
// the folder cannot be read.
std::vector<std::string> namesInFolder(const std::string& folder, const std::string& prefix);

// Removes the file (or link) path; false when it could not be removed.
bool removeFile(const std::string& path);

// The same for a file and for an empty folder, as a stop action may (see
// stop_signals.h): no memory is asked for.
void removeFileNow(const char* path);
void removeEmptyFolderNow(const char* path);

// Makes a new folder that only this user can enter, in the system's folder
// for temporary files, its name beginning with prefix; its path, or empty
// with a reason in error.
std::string makeTemporaryFolder(const std::string& prefix, std::string& error);

// The program file the window edits: loading, saving and the names it goes by.
#include "app/program_file.h"

#include <filesystem>

namespace {

std::string fileNameOf(const std::string& path) {
  return std::filesystem::u8path(path).filename().u8string();
}

}  // namespace

void ProgramFile::restore(const std::string& name, const std::string& folder,
                          const std::string& path) {
  name_ = name;
  folder_ = folder;
  path_ = path;
}

void ProgramFile::adopt(const std::string& path) {
  const std::filesystem::path file = std::filesystem::u8path(path);
  name_ = file.filename().u8string();
  folder_ = file.parent_path().u8string();
  path_ = path;
}

void ProgramFile::aimAt(const std::string& path, const std::string& folder) {
  path_ = path;
  folder_ = folder;
}

void ProgramFile::forget() {
  name_.clear();
  path_.clear();
}

bool ProgramFile::load(const std::string& path, std::string& message) {
  LoadedText loaded;
  std::string error;
  // Taken before the bytes are read: a change while they are read shows as one.
  const FileStamp before = stampOf(path);
  if (!readTextFile(path, loaded, error)) {
    message = "Could not open the file " + path + " (" + error + ").";
    return false;
  }
  // The text must hold the file whole, or Save would write less than the
  // file held (the editor's text ends at a zero byte).
  if (!text_.holdText(loaded.utf8)) {
    const std::string why = loaded.utf8.find('\0') != std::string::npos
                                ? "it holds a zero byte (is it a binary file?)"
                                : "the editor cannot hold its text whole";
    message = "Could not open the file " + path + ": " + why + ".";
    return false;
  }
  text_.markSaved();
  encoding_ = loaded.encoding;
  diskStamp_ = before;
  return true;
}

bool ProgramFile::save(const std::string& path, std::string& message) {
  TextEncoding used = encoding_;
  const std::string bytes = encodeText(text_.utf8Text(), encoding_, &used);
  std::string error;
  if (!writeFileBytes(path, bytes, error)) {
    message = "Could not save the file " + path + " (" + error + ").";
    return false;
  }
  encoding_ = used;
  text_.markSaved();
  diskStamp_ = stampOf(path);
  return true;
}

void ProgramFile::startNew() {
  text_.holdText(std::string());
  forget();
  encoding_ = TextEncoding::Utf8;
}

bool ProgramFile::takeUnnamedText(const std::string& utf8) {
  if (!text_.holdText(utf8)) return false;
  // In no file yet: unsaved, and Save asks for a name rather than overwrite
  // the file the text came from.
  text_.markModified();
  forget();
  encoding_ = TextEncoding::Utf8;
  return true;
}

bool ProgramFile::takeKeptText(const std::string& utf8, const std::string& path,
                               TextEncoding encoding) {
  if (!text_.holdText(utf8)) return false;
  // The text is the user's edit of that file, not yet saved.
  text_.markModified();
  encoding_ = encoding;
  if (path.empty()) {
    forget();
  } else {
    adopt(path);
    diskStamp_ = stampOf(path);
  }
  return true;
}

bool ProgramFile::changedOnDisk() const {
  const FileStamp now = stampOf(path_);
  return now.exists && now != diskStamp_;
}

std::string ProgramFile::titleBase() const {
  return path_.empty() ? std::string("Vorn") : path_ + " - Vorn";
}

std::string ProgramFile::saveQuestion() const {
  return path_.empty() ? std::string("Save the new program?")
                       : "Save the changes to " + fileNameOf(path_) + "?";
}

// Where the help book is looked for.
#include "common/help_book.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/file_system.h"

// Set by the build: the book's folder relative to the installed program's,
// and the source tree's book.
#ifndef VORN_HELP_FROM_BIN
#define VORN_HELP_FROM_BIN "../share/vorn/help"
#endif
#ifndef VORN_SOURCE_HELP
#define VORN_SOURCE_HELP ""
#endif

namespace {

// Builds the ordered list of paths where the help book may lie, then picks the first that names a
// regular file. The list is made without testing the places, so the same list can be searched and,
// when that finds nothing, shown to the user.
const char* const BOOK = "vorn.hhp";

std::string inFolder(const std::filesystem::path& folder) {
  return (folder / BOOK).lexically_normal().u8string();
}

}  // namespace

std::vector<std::string> helpBookPlaces(const std::string& appDir) {
  std::vector<std::string> places;
  const auto add = [&places](const std::string& place) {
    // Equal text is enough to spot a repeat because inFolder has already folded "..": /opt/bin
    // with ../share/vorn/help becomes /opt/share/vorn/help/vorn.hhp. Links are not resolved.
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  if (!appDir.empty()) {
    const std::filesystem::path bin = std::filesystem::u8path(appDir);
    add(inFolder(bin / VORN_HELP_FROM_BIN));
    add(inFolder(bin / "help"));
  }
  if (VORN_SOURCE_HELP[0] != '\0') add(inFolder(std::filesystem::u8path(VORN_SOURCE_HELP)));
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  // Without a known current folder the relative path is still listed, so the list is never empty.
  add(inFolder(error ? std::filesystem::path("help") : current / "help"));
  return places;
}

std::string findHelpBook(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    if (isRegularFile(place)) return place;
  }
  return {};
}

std::string helpBookMissingText(const std::vector<std::string>& places) {
  std::string text = "The help book was not found. Vorn looked for it in:";
  for (const std::string& place : places) text += "\n" + place;
  return text;
}

// Where the help book is looked for: where it is installed beside the
// program (<bin>/../share/vorn/help), beside the program itself (a build
// folder, an unpacked copy), in the source tree the program was built from,
// and last in the current folder, in that order. No toolkit code here.
#pragma once

#include <string>
#include <vector>

// The book's project file (vorn.hhp) in each place, in the order looked at,
// each named once. appDir: the program's folder (empty when unknown: the
// places beside it are left out).
std::vector<std::string> helpBookPlaces(const std::string& appDir);

// The first place that holds the book as a regular file (or a link to one);
// empty when none does.
std::string findHelpBook(const std::vector<std::string>& places);

// What the user is told when no place holds the book: the places looked at.
std::string helpBookMissingText(const std::vector<std::string>& places);

// Files that hold a user's text outside the user's own program files (the
// text kept when a window ends unsaved, the notes of saves cut short): they
// live in a folder only its owner can enter, are readable by their owner
// alone, and are always made new: never an existing file, never through a
// symbolic link planted at their name. No toolkit code here.
#pragma once

#include <string>

// Makes folder, and its missing parents, with mode 0700; a folder of this
// user that is open to others is tightened to 0700. A folder of another user
// is taken only when nobody else can write into it. False and a reason in
// error when the folder cannot be had.
bool makePrivateFolder(const std::string& folder, std::string& error);

enum class NewFile { Written, NameTaken, Failed };

// Writes bytes into a new file "folder/name" of mode 0600: first under a
// temporary name, flushed, then given its name only while nothing has that
// name, so that a reader never finds half a file and nothing that was there
// (a file, a link) is replaced or written through. NameTaken when the name
// was had; Failed with a reason in error otherwise.
NewFile writeNewPrivateFile(const std::string& folder, const std::string& name,
                            const std::string& bytes, std::string& error);

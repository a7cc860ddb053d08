// Saving a file so that a failure never leaves half of it: the text goes to
// a temporary file that is flushed and then put in the file's place in one
// step. No toolkit code here; paths are UTF-8.
#pragma once

#include <string>

// Writes bytes to path so that a failure leaves an existing file as it was.
// A plain file is replaced: a temporary file in the same folder is written,
// flushed and renamed over it (keeping its permission bits). A file that the
// replacement would change otherwise (one with other hard links, or with an
// owner or group a new file would not get), or that lies in a folder that
// takes no new file, is written in place instead, after a backup copy: the
// old text is put back when the write fails, and the copy goes once the file
// holds a whole text. A path that is not a regular file is refused.
// While a file is rewritten in place, a note naming it and its backup copy
// waits in the folder of notes, so that a save cut short (the process killed,
// the power gone) can be told about at the next start; the note goes with the
// backup. Without a folder (the default) no note is kept.
bool writeFileBytes(const std::string& path, const std::string& bytes, std::string& error);
void setSaveNoteFolder(const std::string& folder);

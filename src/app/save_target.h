// The name a save writes to, chosen by the user: the file dialog, the
// extension of the chosen file type, and the question before a file that is
// there is written over. No toolkit code here.
#pragma once

#include <string>

#include "common/prompts.h"

// Asks for the name through the file dialog of request (its mode is Save).
// A name without an extension, chosen with the first file type, is given
// extension (".frq"). When a file of that name is there, asks whether to
// replace it (title: the command's); No, the default, brings the file dialog
// back at that name. Empty when the user cancelled: nothing may be written.
std::string chooseSaveTarget(prompts::FileRequest request, const std::string& extension,
                             const std::string& title);

// The seam for every modal question the application asks the user: message
// boxes, confirmations, file choice, text entry and single choice. Handlers ask
// through prompts::current(); the toolkit implementation is the default, and
// tests install a scripted one. No toolkit code here.
#pragma once

#include <string>
#include <vector>

namespace prompts {

enum class Icon { Information, Warning, Error };
// SaveDiscardCancel: the three-way question about unsaved edits; its buttons
// read "Save", "Discard" and "Cancel" and answer Save, Discard and Cancel.
// RestoreDiscardKeep: the question about text kept from an earlier run; its
// buttons read "Restore", "Discard" and "Keep for Later" and answer Ok,
// Discard and Cancel.
// YesNo: a question whose safe answer is No, the default button; its buttons
// read "Yes" and "No" and answer Ok and Cancel.
enum class Buttons { Ok, OkCancel, SaveDiscardCancel, RestoreDiscardKeep, YesNo };
enum class Answer { Ok, Cancel, Save, Discard };
enum class FileMode { Open, Save };

struct FileRequest {
  std::string message;      // the dialog's message (its title under most toolkits)
  std::string folder;       // starting folder
  std::string defaultName;  // default file name
  std::string wildcard;     // filter, "Label|*.ext|..." form
  FileMode mode = FileMode::Open;
  bool multiple = false;  // several files may be chosen (open only)
};

struct FileChoice {
  bool ok = false;
  std::vector<std::string> paths;  // full paths, at least one when ok
  int filter = 0;                  // the filter chosen, from 0 in the wildcard's order
};

struct TextAnswer {
  bool ok = false;
  std::string text;
};

struct ChoiceAnswer {
  bool ok = false;
  int index = -1;
};

// All strings are UTF-8.
struct Prompter {
  virtual ~Prompter() = default;
  virtual Answer message(const std::string& text, const std::string& title, Icon icon,
                         Buttons buttons) = 0;
  virtual FileChoice chooseFiles(const FileRequest& request) = 0;
  virtual TextAnswer enterText(const std::string& prompt, const std::string& caption,
                               const std::string& initial) = 0;
  // initial: the choice selected as the dialog opens (the first when out of range).
  virtual ChoiceAnswer chooseOne(const std::string& message, const std::string& caption,
                                 const std::vector<std::string>& choices, int initial = 0) = 0;
};

// The prompter in use: the installed one, else the default one, else one that
// writes the question to standard error and answers Cancel (Ok to a plain message).
Prompter& current();

// Installs a prompter for the whole process (tests); nullptr removes it again.
void install(Prompter* prompter);

// Sets the prompter used when none is installed (the toolkit's, set at start-up).
void setDefault(Prompter* prompter);

// Short forms for the common cases.
inline void inform(const std::string& text, const std::string& title,
                   Icon icon = Icon::Information) {
  current().message(text, title, icon, Buttons::Ok);
}
inline bool confirm(const std::string& text, const std::string& title,
                    Icon icon = Icon::Information) {
  return current().message(text, title, icon, Buttons::OkCancel) == Answer::Ok;
}
// Before a save writes over a file that is there under the name the user
// chose: true only when the user answers Yes (No is the default).
inline bool confirmReplace(const std::string& path, const std::string& title) {
  return current().message("Replace the file " + path +
                               "?\nA file of this name is there already: replacing it "
                               "overwrites what it holds.",
                           title, Icon::Warning, Buttons::YesNo) == Answer::Ok;
}
inline Answer askToSave(const std::string& text, const std::string& title) {
  return current().message(text, title, Icon::Warning, Buttons::SaveDiscardCancel);
}

}  // namespace prompts

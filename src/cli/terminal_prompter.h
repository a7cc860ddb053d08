// The question seam on a terminal: messages go to the console's standard
// error, a command's closing message of success is its result (standard
// output, once the command ended well), confirmations are asked on the
// terminal unless --yes answered them already, and the file choice of Copy is
// the list of files given on the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"
#include "common/prompts.h"

namespace cli {

// A message text as a terminal line shows it: the window's text without the
// blanks that end its lines and without blank lines at its start and end.
std::string terminalText(const std::string& text);

class TerminalPrompter : public prompts::Prompter {
 public:
  // assumeYes: every confirmation is answered OK without asking. files: the
  // answer to a file choice (none: the choice is cancelled). in: where the
  // answer to a confirmation is read from, when interactive.
  TerminalPrompter(bool assumeYes, std::vector<std::string> files, bool interactive,
                   Console& console = cli::console(), std::FILE* in = stdin);

  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override;
  prompts::FileChoice chooseFiles(const prompts::FileRequest& request) override;
  prompts::TextAnswer enterText(const std::string& prompt, const std::string& caption,
                                const std::string& initial) override;
  prompts::ChoiceAnswer chooseOne(const std::string& message, const std::string& caption,
                                  const std::vector<std::string>& choices, int initial) override;

 private:
  bool assumeYes_;
  std::vector<std::string> files_;
  bool interactive_;
  Console& console_;
  std::FILE* in_;
};

// Installs a prompter for as long as the object lives.
class PrompterScope {
 public:
  explicit PrompterScope(prompts::Prompter& prompter) { prompts::install(&prompter); }
  ~PrompterScope() { prompts::install(nullptr); }
  PrompterScope(const PrompterScope&) = delete;
  PrompterScope& operator=(const PrompterScope&) = delete;
};

}  // namespace cli

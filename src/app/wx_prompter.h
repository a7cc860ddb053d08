// The toolkit's implementation of the modal-question seam: message boxes and
// dialogs parented to the application's main window.
#pragma once

#include "common/prompts.h"

struct WxPrompter : prompts::Prompter {
  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override;
  prompts::FileChoice chooseFiles(const prompts::FileRequest& request) override;
  prompts::TextAnswer enterText(const std::string& prompt, const std::string& caption,
                                const std::string& initial) override;
  prompts::ChoiceAnswer chooseOne(const std::string& message, const std::string& caption,
                                  const std::vector<std::string>& choices, int initial) override;
};

// The one toolkit prompter; installs it as the default of the seam.
void useToolkitPrompter();

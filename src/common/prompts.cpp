// The process-wide choice of prompter, and the console fallback used before
// the toolkit's prompter is set (or in programs without a window).
#include "common/prompts.h"

#include <atomic>
#include <cstdio>

namespace prompts {
namespace {

// Each question is written to standard error and answered at once without reading input, so no
// caller waits for a user.
struct ConsolePrompter : Prompter {
  Answer message(const std::string& text, const std::string& title, Icon,
                 Buttons buttons) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    // Only a plain message gets Ok; a YesNo question gets Cancel, so confirmReplace returns false.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
  FileChoice chooseFiles(const FileRequest& request) override {
    std::fprintf(stderr, "%s: no file chosen\n", request.message.c_str());
    return {};
  }
  TextAnswer enterText(const std::string& prompt, const std::string& caption,
                       const std::string&) override {
    std::fprintf(stderr, "%s: %s: no answer\n", caption.c_str(), prompt.c_str());
    return {};
  }
  ChoiceAnswer chooseOne(const std::string& message, const std::string& caption,
                         const std::vector<std::string>&, int) override {
    std::fprintf(stderr, "%s: %s: no choice\n", caption.c_str(), message.c_str());
    return {};
  }
};

ConsolePrompter consolePrompter;
// Borrowed pointers: nothing here deletes a prompter, so it must outlive its time in either slot
// and every use of a reference current() gave out.
std::atomic<Prompter*> installedPrompter{nullptr};
std::atomic<Prompter*> defaultPrompter{nullptr};

}  // namespace

Prompter& current() {
  // Loaded once into p: a second load could give null if another thread calls install(nullptr)
  // between test and use.
  if (Prompter* p = installedPrompter.load()) return *p;
  if (Prompter* p = defaultPrompter.load()) return *p;
  return consolePrompter;
}

void install(Prompter* prompter) {
  installedPrompter.store(prompter);
}

void setDefault(Prompter* prompter) {
  defaultPrompter.store(prompter);
}

}  // namespace prompts

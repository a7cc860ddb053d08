// The name a save writes to.
#include "app/save_target.h"

#include <filesystem>
#include <system_error>

std::string chooseSaveTarget(prompts::FileRequest request, const std::string& extension,
                             const std::string& title) {
  request.mode = prompts::FileMode::Save;
  for (;;) {
    const prompts::FileChoice choice = prompts::current().chooseFiles(request);
    if (!choice.ok || choice.paths.empty()) return {};
    std::filesystem::path path = std::filesystem::u8path(choice.paths.front());
    // So that the file type's filter in Open shows the file.
    if (choice.filter == 0 && !path.has_extension() && !extension.empty())
      path += std::filesystem::u8path(extension);
    const std::string name = path.u8string();
    // Anything under the name counts, a link that leads nowhere too: the
    // write would replace it. A folder is not written over: the save tells
    // why it failed.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    const bool there = std::filesystem::exists(status) && !std::filesystem::is_directory(status);
    if (!there || prompts::confirmReplace(name, title)) return name;
    request.folder = path.parent_path().u8string();
    request.defaultName = path.filename().u8string();
  }
}

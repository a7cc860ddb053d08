// The generator's commands on a terminal: list, info, keypad, stop, copy,
// delete-autorun, prepare-firmware, upgrade and paths.
#include "cli/commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/generator_access.h"
#include "cli/interrupt_notice.h"
#include "cli/json_output.h"
#include "cli/terminal_prompter.h"
#include "cli/terminal_window.h"
#include "common/app_paths.h"
#include "common/help_book.h"
#include "device/generator_choice.h"
#include "device/link_address.h"
#include "device/node_calls.h"
#include "device/port_scan.h"
#include "device/ser_device.h"
#include "maintenance/autorun_removal.h"
#include "maintenance/copy_to_rire.h"
#include "maintenance/device_inspection.h"
#include "maintenance/device_records.h"
#include "maintenance/firmware_image.h"
#include "maintenance/firmware_upgrade.h"
#include "run/poll_cycle.h"

namespace cli {
namespace {

// What an interrupted upgrade leaves behind, step by step.
const char* const UPGRADE_NOT_STARTED =
    "Interrupted: the firmware upgrade did not complete. No firmware was sent: the generator "
    "keeps the firmware it has.";
const char* const UPGRADE_SENDING =
    "Interrupted while the firmware was being sent: the firmware upgrade did not complete. "
    "Upgrade again before you use the generator.";
const char* const UPGRADE_SENT =
    "Interrupted while waiting for the generator's answer: the firmware upgrade did not "
    "complete here, and whether the generator took the firmware is not known. Upgrade again "
    "before you use the generator.";
const char* const COPY_INTERRUPTED =
    "Interrupted: the copy did not complete. Files may be missing from the generator's flash "
    "memory; copy them again.";

// The upgrade's window: the transfer's progress also tells what an
// interruption would leave behind.
class UpgradeWindow : public TerminalWindow {
 public:
  UpgradeWindow(bool echoProgress, InterruptNotice& notice)
      : TerminalWindow(echoProgress), notice_(notice) {}
  void showProgress(std::size_t done, std::size_t total) override {
    if (total > 0) notice_.setText(done < total ? UPGRADE_SENDING : UPGRADE_SENT);
    TerminalWindow::showProgress(done, total);
  }

 private:
  InterruptNotice& notice_;
};

// A text without the line end it closes with.
std::string withoutLastLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// Makes device choose the command's generator. A --serial that is not
// attached exactly ends the command: a script must never talk to another
// generator, also not when that one is unplugged before the node is opened.
std::string chosenAddress(const Context& context) {
  const Options& options = context.options;
  if (!options.port.empty()) return options.port;
  return options.serial.empty() && !options.simulate ? settingsAddress(context.appDir) : "";
}

int prepareDevice(const Context& context, serDevice& device) {
  initDevice(device);
  // A generator named by its node or its network address: no scan, and
  // never another generator in its place. The settings' address counts
  // only when no option names a generator.
  const std::string address = chosenAddress(context);
  if (!address.empty()) {
    setAddress(device, address.c_str());
    if (device.address[0] == '\0') {
      console().message("The address " + address + " is too long.");
      return EXIT_NO_GENERATOR;
    }
    return EXIT_DONE;
  }
  const GeneratorChoice choice = chooseGenerator(context.options.serial, context.appDir);
  if (choice.chosenByOption && !steersPortChoice(choice.chosen)) {
    console().message("No generator can be chosen by the serial number " + context.options.serial +
                      ": it must be letters and digits only, at most " +
                      std::to_string(sizeof device.serialNumber - 1) + " of them.");
    return EXIT_NO_GENERATOR;
  }
  if (choice.chosenByOption && choice.opened().empty()) {
    console().message("No generator with the serial number " + context.options.serial +
                      " is attached.");
    return EXIT_NO_GENERATOR;
  }
  setSerialNumber(device, choice.chosen.c_str());
  device.serialRequired = choice.chosenByOption ? 1 : 0;
  return EXIT_DONE;
}

std::string noGeneratorHelp(const std::string& serialOption) {
  const char* named = std::getenv("VORN_DEVICE_DIR");
  const std::string where =
      deviceFolder() + (named && *named ? " (the folder VORN_DEVICE_DIR names)" : "");
  const std::vector<AttachedGenerator> found = scanGenerators();
  std::vector<std::string> attached;
  for (const AttachedGenerator& generator : found)
    if (!generator.denied) attached.push_back(generator.serial);
  std::string text;
  if (attached.empty() && !found.empty()) {
    return {};  // there, but not for this user: the message told why
  } else if (attached.empty()) {
    text = "No generator was found in " + where + ".\n";
  } else if (!serialOption.empty()) {
    text = "Looked in " + where + "; attached:";
    for (const std::string& serial : attached) text += " " + serial;
    text += ".\n";
  } else {
    return {};  // found, but its node did not open: the message told why
  }
  return text +
         "- Plug the generator in and install the udev rule that comes with Vorn "
         "(60-vorn-generator.rules): it names the node tty.usbserial-QZ... and lets you open "
         "it.\n"
         "- --serial SERIAL chooses one of several generators by its USB serial number.\n"
         "- --simulate runs the command against a simulated generator.";
}

// Why the device path that names the generator did not open, where the link
// gave no reason of its own: the opener's own verdict, asked again; empty
// when it is no path or opens now.
std::string nodeProblem(const char* address) {
  LinkAddress link;
  std::string reason;
  if (address[0] == '\0' || !parseLinkAddress(address, link, reason) || link.kind != LinkKind::Node)
    return {};
  const std::string problem = nodecalls::openProblem(link.path.c_str());
  return problem.empty() ? problem : link.path + ": " + problem;
}

int withLinkReason(const serDevice& device, int code) {
  if (code != EXIT_NO_GENERATOR) return code;
  const std::string reason =
      device.linkReason[0] != '\0' ? std::string(device.linkReason) : nodeProblem(device.address);
  if (!reason.empty()) console().message(reason);
  return code;
}

// Each generator node that is there but not for this user, with the reason.
void tellDenied(Console& out) {
  for (const AttachedGenerator& generator : scanGenerators())
    if (generator.denied)
      out.message(escapedText(generator.serial) + ": " + PERMISSION_DENIED_TEXT);
}

int listCommand(const Context& context) {
  Console& out = console();
  const GeneratorChoice choice = chooseGenerator(context.options.serial, context.appDir);
  const std::string opened = choice.opened();
  // A generator named by --port or by the settings' address is the one
  // opened, whatever is attached; the list does not reach for it.
  const Options& options = context.options;
  const bool byPort = !options.port.empty();
  const std::string address =
      byPort ? options.port : (options.serial.empty() ? settingsAddress(context.appDir) : "");
  if (!address.empty()) {
    if (context.options.json) {
      out.print(nlohmann::json{
          {"generators", choice.attached}, {"chosen", address}, {"opened", address}});
    } else {
      for (const std::string& serial : choice.attached) out.print(escapedText(serial));
      out.print(escapedText(address) + "  (chosen " + (byPort ? "by --port" : "in the settings") +
                ")");
    }
    return EXIT_DONE;
  }
  if (context.options.json) {
    nlohmann::json j;
    j["generators"] = choice.attached;
    j["chosen"] = choice.chosen.empty() ? nlohmann::json(nullptr) : nlohmann::json(choice.chosen);
    j["opened"] = opened.empty() ? nlohmann::json(nullptr) : nlohmann::json(opened);
    out.print(j);
  } else {
    for (const std::string& serial : choice.attached) {
      const bool chosen = serial == choice.chosen;
      // One line per generator, whatever its node's name holds.
      out.print(escapedText(serial) + (chosen
                                           ? (choice.chosenByOption ? "  (chosen by --serial)"
                                                                    : "  (chosen in the settings)")
                                           : ""));
    }
  }
  tellDenied(out);
  if (!choice.chosen.empty() && opened != choice.chosen) {
    // The list is right all the same; only a choice by --serial that
    // names no attached generator is a failure.
    if (choice.chosenByOption) {
      out.message("No generator with the serial number " + choice.chosen + " is attached.");
      return EXIT_NO_GENERATOR;
    }
    out.message("The settings choose the generator " + choice.chosen + ", which is not attached" +
                (opened.empty() ? "." : "; commands use " + opened + "."));
  }
  if (choice.attached.empty()) {
    const std::string help = noGeneratorHelp(context.options.serial);
    if (!help.empty()) out.message(help);
  }
  return EXIT_DONE;
}

int infoCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  TerminalWindow window(false);
  DeviceInfo record;
  const CommandOutcome outcome = showDeviceInfo(device, window, &record);
  if (outcome != CommandOutcome::Done) {
    // A record that is not valid is shown with the line that says so: not a result.
    if (!window.messageText().empty()) console().message(window.messageText());
    return withLinkReason(device, exitCodeOf(outcome));
  }
  if (context.options.json) {
    console().print(deviceInfoJson(decodeDeviceInfo(record)));
  } else {
    console().print(window.messageText());
  }
  return EXIT_DONE;
}

int keypadCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  TerminalWindow window(false);
  KeypadStatus record;
  const CommandOutcome outcome = showKeypadStatus(device, window, &record);
  if (outcome != CommandOutcome::Done) return withLinkReason(device, exitCodeOf(outcome));
  if (context.options.json) {
    console().print(keypadJson(decodeKeypadStatus(record)));
  } else {
    console().print(withoutLastLineEnd(window.messageText()));
  }
  return EXIT_DONE;
}

int stopCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  // The window's Stop: a stop request that the poll cycle carries out.
  SilentStatusSink sink;
  PollCycle poller(&device, &sink);
  poller.beginPolling();
  openPort(device);
  if (device.isOpen == 0) {
    console().message(device.errorText);
    return withLinkReason(device, EXIT_NO_GENERATOR);
  }
  poller.stopRequest = 1;
  poller.runCycle();
  if (device.errorText[0] != '\0') {
    console().message(device.errorText);
    return device.openFailed != 0 ? EXIT_NO_GENERATOR : EXIT_FAILED;
  }
  console().result("Stop sent: the generator runs no program now");
  return EXIT_DONE;
}

int copyCommand(const Context& context) {
  // A file too large to copy is refused before the generator is reached.
  std::string tooLarge;
  for (const std::string& path : context.options.files) {
    const std::string problem = copySizeProblem(path);
    if (!problem.empty()) tooLarge += problem + ".\n";
  }
  if (!tooLarge.empty()) {
    console().message(tooLarge + "Nothing was copied.");
    return EXIT_FAILED;
  }
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, context.options.files, context.interactive);
  PrompterScope scope(prompter);
  TerminalWindow window(context.progress);
  const InterruptNotice notice(console(), COPY_INTERRUPTED);
  return withLinkReason(device, exitCodeOf(copyToRire(device, window, std::string())));
}

int deleteAutorunCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  return withLinkReason(device, exitCodeOf(deleteAutorun(device)));
}

int prepareFirmwareCommand(const Context& context) {
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  const PrepareOutcome outcome = prepareFirmware(context.appDir);
  if (outcome.result != PrepareResult::Done) return EXIT_FAILED;
  if (context.options.json) {
    console().print(nlohmann::json{{"image", outcome.imagePath}, {"size", outcome.imageSize}});
  } else {
    console().print(madeText(outcome));
  }
  return EXIT_DONE;
}

int upgradeCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  InterruptNotice notice(console(), UPGRADE_NOT_STARTED);
  UpgradeWindow window(context.progress, notice);
  if (!context.options.image.empty())
    return withLinkReason(device,
                          exitCodeOf(upgradeFirmware(device, window, context.options.image)));
  // The image in the folder where prepare-firmware makes it.
  const FirmwareFolder folder = findFirmwareFolder(context.appDir);
  return withLinkReason(
      device, exitCodeOf(upgradeFirmware(device, window, folder.imageFile(), {}, folder.searched)));
}

int pathsCommand(const Context& context) {
  // Both firmware files from the one folder the firmware commands use.
  const FirmwareFolder firmware = findFirmwareFolder(context.appDir);
  const auto existing = [](const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed) ? path : std::string();
  };
  const std::pair<const char*, std::string> paths[] = {
      {"program folder", context.appDir},
      {"help book", findHelpBook(helpBookPlaces(context.appDir))},
      {"firmware", existing(firmware.rawFile())},
      {"firmware image", existing(firmware.imageFile())},
  };
  if (context.options.json) {
    const char* const keys[] = {"programFolder", "helpBook", "firmware", "firmwareImage"};
    nlohmann::json j;
    for (std::size_t i = 0; i < std::size(paths); ++i) {
      const std::string& path = paths[i].second;
      j[keys[i]] = path.empty() ? nlohmann::json(nullptr) : nlohmann::json(path);
    }
    console().print(j);
    return EXIT_DONE;
  }
  for (const auto& [what, path] : paths) {
    char label[32];
    std::snprintf(label, sizeof label, "%-16s ", what);
    console().print(label + (path.empty() ? std::string("(not found)") : path));
  }
  return EXIT_DONE;
}

}  // namespace cli

// The generator's commands on a terminal: list, info, keypad, stop, copy,
// delete-autorun, prepare-firmware, upgrade and paths.
#include "cli/commands.h"

#include <cstdio>

#include "cli/exit_codes.h"
#include "cli/generator_access.h"
#include "cli/json_output.h"
#include "cli/terminal_prompter.h"
#include "cli/terminal_window.h"
#include "common/app_paths.h"
#include "device/generator_choice.h"
#include "device/ser_device.h"
#include "maintenance/autorun_removal.h"
#include "maintenance/copy_to_rire.h"
#include "maintenance/device_inspection.h"
#include "maintenance/device_records.h"
#include "maintenance/firmware_image.h"
#include "maintenance/firmware_upgrade.h"
#include "run/display_queue.h"
#include "run/poll_cycle.h"

namespace cli {
namespace {

void printJson(const nlohmann::json& j) {
  std::printf("%s\n", j.dump(2).c_str());
}

// A sink for the poll cycle of Stop, which shows nothing.
struct SilentSink : StatusSink {
  void setFrequency(int, const std::string&) override {}
  void setDuty(int, const std::string&) override {}
  void setTimes(const std::string&, const std::string&) override {}
  void setStatus(const std::string&) override {}
  void setError(const std::string*) override {}
  void clearAll() override {}
  void showLine(long, long) override {}
  void endRun(int) override {}
  void setCleared(int) override {}
  void placeCaret(long) override {}
  void post() override {}
};

}  // namespace

// Makes device choose the command's generator. A --serial that is not
// attached exactly ends the command: a script must never talk to another
// generator, also not when that one is unplugged before the node is opened.
int prepareDevice(const Context& context, serDevice& device) {
  initDevice(device);
  // A generator named by its node or its network address: no scan, and
  // never another generator in its place. The settings' address counts
  // only when no option names a generator.
  const Options& options = context.options;
  const std::string address =
      !options.port.empty()
          ? options.port
          : (options.serial.empty() && !options.simulate ? settingsAddress(context.appDir) : "");
  if (!address.empty()) {
    setAddress(device, address.c_str());
    if (device.address[0] == '\0') {
      std::fprintf(stderr, "The address %s is too long.\n", address.c_str());
      return EXIT_NO_GENERATOR;
    }
    return EXIT_DONE;
  }
  const GeneratorChoice choice = chooseGenerator(context.options.serial, context.appDir);
  if (choice.chosenByOption && !steersPortChoice(choice.chosen)) {
    std::fprintf(stderr,
                 "No generator can be chosen by the serial number %s: it must be letters and "
                 "digits only, at most %zu of them.\n",
                 context.options.serial.c_str(), sizeof device.serialNumber - 1);
    return EXIT_NO_GENERATOR;
  }
  if (choice.chosenByOption && choice.opened().empty()) {
    std::fprintf(stderr, "No generator with the serial number %s is attached.\n",
                 context.options.serial.c_str());
    return EXIT_NO_GENERATOR;
  }
  setSerialNumber(device, choice.chosen.c_str());
  device.serialRequired = choice.chosenByOption ? 1 : 0;
  return EXIT_DONE;
}

int withLinkReason(const serDevice& device, int code) {
  if (code == EXIT_NO_GENERATOR && device.linkReason[0] != '\0')
    std::fprintf(stderr, "%s\n", device.linkReason);
  return code;
}

int listCommand(const Context& context) {
  GeneratorChoice choice = chooseGenerator(context.options.serial, context.appDir);
  std::string opened = choice.opened();
  // A generator named by --port or by the settings' address is the one
  // opened, whatever is attached; the list does not reach for it.
  const Options& options = context.options;
  const bool byPort = !options.port.empty();
  const std::string address =
      byPort ? options.port : (options.serial.empty() ? settingsAddress(context.appDir) : "");
  if (!address.empty()) {
    if (context.options.json) {
      printJson({{"generators", choice.attached}, {"chosen", address}, {"opened", address}});
    } else {
      for (const std::string& serial : choice.attached) std::printf("%s\n", serial.c_str());
      std::printf("%s  (chosen %s)\n", address.c_str(), byPort ? "by --port" : "in the settings");
    }
    return EXIT_DONE;
  }
  if (context.options.json) {
    nlohmann::json j;
    j["generators"] = choice.attached;
    j["chosen"] = choice.chosen.empty() ? nlohmann::json(nullptr) : nlohmann::json(choice.chosen);
    j["opened"] = opened.empty() ? nlohmann::json(nullptr) : nlohmann::json(opened);
    printJson(j);
  } else {
    for (const std::string& serial : choice.attached) {
      const bool chosen = serial == choice.chosen;
      std::printf(
          "%s%s\n", serial.c_str(),
          chosen ? (choice.chosenByOption ? "  (chosen by --serial)" : "  (chosen in the settings)")
                 : "");
    }
    if (!choice.chosen.empty() && opened != choice.chosen) {
      std::printf("(%s %s is not attached)\n",
                  choice.chosenByOption ? "--serial" : "the settings choose",
                  choice.chosen.c_str());
    }
  }
  if (choice.attached.empty()) {
    std::fprintf(stderr, "Cannot open device file\n");
    return EXIT_NO_GENERATOR;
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
  if (outcome != CommandOutcome::Done) return withLinkReason(device, exitCodeOf(outcome));
  if (context.options.json) {
    printJson(deviceInfoJson(decodeDeviceInfo(record)));
  } else {
    std::printf("%s\n", window.messageText().c_str());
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
    printJson(keypadJson(decodeKeypadStatus(record)));
  } else {
    std::printf("%s", window.messageText().c_str());
  }
  return EXIT_DONE;
}

int stopCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  // The window's Stop: a stop request that the poll cycle carries out.
  SilentSink sink;
  PollCycle poller(&device, &sink);
  poller.beginPolling();
  openPort(device);
  if (device.isOpen == 0) {
    std::fprintf(stderr, "%s\n", device.errorText);
    return withLinkReason(device, EXIT_NO_GENERATOR);
  }
  poller.stopRequest = 1;
  poller.runCycle();
  if (device.errorText[0] != '\0') {
    std::fprintf(stderr, "%s\n", device.errorText);
    return EXIT_FAILED;
  }
  return EXIT_DONE;
}

int copyCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, context.options.files, context.interactive);
  PrompterScope scope(prompter);
  TerminalWindow window(context.progress);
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
  return prepareFirmware(context.appDir) == PrepareResult::Done ? EXIT_DONE : EXIT_FAILED;
}

int upgradeCommand(const Context& context) {
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);
  TerminalWindow window(context.progress);
  const std::string image = context.options.image.empty()
                                ? findDataFile(FIRMWARE_IMAGE_FILE, context.appDir)
                                : context.options.image;
  return withLinkReason(device, exitCodeOf(upgradeFirmware(device, window, image)));
}

int pathsCommand(const Context& context) {
  const auto show = [](const char* what, const std::string& path) {
    std::printf("%-16s %s\n", what, path.empty() ? "(not found)" : path.c_str());
  };
  show("program folder", context.appDir);
  show("help book", findDataFile("help/vorn.hhp", context.appDir));
  show("firmware", findDataFile(RAW_FIRMWARE_FILE, context.appDir));
  show("firmware image", findDataFile(FIRMWARE_IMAGE_FILE, context.appDir));
  return EXIT_DONE;
}

}  // namespace cli

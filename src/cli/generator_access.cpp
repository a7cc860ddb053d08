// The choice of generator, the settings' serial number and --simulate.
#include "cli/generator_access.h"

#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/app_paths.h"
#include "common/settings_text.h"
#include "device/generator_choice.h"
#include "device/port_scan.h"
#include "sim/generator.h"

namespace cli {
namespace {

// The folder and link of the simulated generator, for a signal that ends
// the program before the destructor can remove them.
char simFolder[256];
char simLink[512];

extern "C" void removeSimulatedLink(int signalNumber) {
  if (simLink[0] != '\0') ::unlink(simLink);
  if (simFolder[0] != '\0') ::rmdir(simFolder);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void removeTree(const std::string& folder) {
  nftw(
      folder.c_str(),
      [](const char* entry, const struct stat*, int, FTW*) { return ::remove(entry); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

}  // namespace

std::string settingsSerial(const std::string& appDir) {
  return chosenSerialNumber(settingsValue(appDir, userConfigFolder(), "usbSerial"));
}

std::string settingsAddress(const std::string& appDir) {
  return settingsValue(appDir, userConfigFolder(), "address");
}

SimulatedGenerator::SimulatedGenerator() = default;

SimulatedGenerator::~SimulatedGenerator() {
  if (generator_) generator_->stop();
  generator_.reset();
  if (!folder_.empty()) removeTree(folder_);
  simLink[0] = '\0';
  simFolder[0] = '\0';
  ::unsetenv("VORN_DEVICE_DIR");
}

bool SimulatedGenerator::start(const std::string& serial, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vornctl-sim-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    error =
        "Cannot make a folder for the simulated generator: " + std::string(std::strerror(errno));
    return false;
  }
  folder_ = name.data();
  vornsim::Config config;
  if (!serial.empty()) config.serial = serial;
  config.recordReceived = false;
  generator_ = std::make_unique<vornsim::Generator>(config);
  if (!generator_->start(folder_)) {
    error = "Cannot start the simulated generator: " + generator_->lastError();
    return false;
  }
  std::snprintf(simFolder, sizeof simFolder, "%s", folder_.c_str());
  std::snprintf(simLink, sizeof simLink, "%s", generator_->linkPath().c_str());
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    // A signal the command handles itself (run) keeps its handling.
    if (action.sa_handler == SIG_DFL) ::signal(signalNumber, removeSimulatedLink);
  }
  ::setenv("VORN_DEVICE_DIR", folder_.c_str(), 1);
  return true;
}

std::string GeneratorChoice::opened() const {
  // Only a serial number the device record holds whole picks its generator.
  if (steersPortChoice(chosen) &&
      std::find(attached.begin(), attached.end(), chosen) != attached.end())
    return chosen;
  if (chosenByOption) return {};
  return attached.empty() ? std::string() : attached.front();
}

GeneratorChoice chooseGenerator(const std::string& serialOption, const std::string& appDir) {
  GeneratorChoice choice;
  choice.attached = listGeneratorSerials();
  choice.chosenByOption = !serialOption.empty();
  choice.chosen = choice.chosenByOption ? serialOption : settingsSerial(appDir);
  return choice;
}

}  // namespace cli

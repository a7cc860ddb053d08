// The choice of generator, the settings' serial number and --simulate.
#include "cli/generator_access.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/app_paths.h"
#include "common/file_system.h"
#include "common/process_environment.h"
#include "common/settings_text.h"
#include "common/stop_signals.h"
#include "device/generator_choice.h"
#include "device/port_scan.h"
#include "sim/generator.h"

namespace cli {
namespace {

// The folder and link of the simulated generator, for a stop request that
// ends the program before the destructor can remove them.
char simFolder[256];
char simLink[512];

void removeSimulatedLink() {
  if (simLink[0] != '\0') removeFileNow(simLink);
  if (simFolder[0] != '\0') removeEmptyFolderNow(simFolder);
}

void removeTree(const std::string& folder) {
  // Links in it are removed, never followed.
  std::error_code ignored;
  std::filesystem::remove_all(nativePath(folder), ignored);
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
  clearEnvironmentValue("VORN_DEVICE_DIR");
}

bool SimulatedGenerator::start(const std::string& serial, std::string& error) {
  folder_ = makeTemporaryFolder("vornctl-sim-", error);
  if (folder_.empty()) {
    error = "Cannot make a folder for the simulated generator: " + error;
    return false;
  }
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
  // A stop request the command handles itself (run) keeps its handling.
  stopAction_ = std::make_unique<StopSignalAction>(removeSimulatedLink, true);
  setEnvironmentValue("VORN_DEVICE_DIR", folder_);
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

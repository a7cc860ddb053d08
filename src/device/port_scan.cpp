// The scan of the device folder for the generator's node (findPort) and for
// the list of attached generators.
#include "device/port_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "device/node_calls.h"
#include "device/ser_device.h"

namespace {

constexpr std::string_view NODE_PREFIX = "tty.usbserial-";
const char GENERATOR_PREFIX[] = "tty.usbserial-QZ";
// The call-out twin of a tty.usbserial- node, where the system makes one
// (never on Linux): opening it waits for no carrier. Looked for only where
// there is no serial/by-id folder.
constexpr std::string_view CALL_OUT_PREFIX = "cu.usbserial-";
const char CALL_OUT_GENERATOR_PREFIX[] = "cu.usbserial-QZ";
const char BY_ID_FOLDER[] = "serial/by-id";
constexpr std::size_t MIN_NODE_NAME = 18;  // the prefix and at least two more characters
constexpr std::size_t MIN_SERIAL = 4;      // "QZ" and at least two more characters

bool isGeneratorNodeName(const char* name) {
  return std::strlen(name) >= MIN_NODE_NAME &&
         std::strncmp(name, GENERATOR_PREFIX, sizeof GENERATOR_PREFIX - 1) == 0;
}

// The same length rule as a tty.usbserial- name: at least two characters
// after "QZ".
bool isCallOutNodeName(const std::string& name) {
  return name.size() >= CALL_OUT_PREFIX.size() + MIN_SERIAL &&
         name.compare(0, sizeof CALL_OUT_GENERATOR_PREFIX - 1, CALL_OUT_GENERATOR_PREFIX) == 0;
}

bool isGeneratorSerial(const std::string& serial) {
  return serial.size() >= MIN_SERIAL && serial.compare(0, 2, "QZ") == 0 &&
         isPlainSerial(serial.c_str());
}

struct Candidate {
  std::string name;  // relative to the device folder
  std::string serial;
};

// Matching nodes named tty.usbserial-QZ..., then the serial/by-id links of
// generator adapters, each list in directory order. On a system with
// call-out nodes and no serial/by-id folder, cu.usbserial-QZ... nodes come
// first of all.
std::vector<Candidate> findCandidates(bool& folderOpened) {
  std::vector<Candidate> found;
  const std::string folder = deviceFolder();
  const std::vector<std::string> names = nodecalls::folderEntries(folder, folderOpened);
  bool byIdOpened = false;
  const std::vector<std::string> byId =
      nodecalls::folderEntries(folder + "/" + BY_ID_FOLDER, byIdOpened);
  if (nodecalls::hasCallOutNodes() && !byIdOpened &&
      !nodecalls::exists((folder + "/" + BY_ID_FOLDER).c_str())) {
    for (const std::string& name : names) {
      if (isCallOutNodeName(name)) found.push_back({name, name.substr(CALL_OUT_PREFIX.size())});
    }
  }
  for (const std::string& name : names) {
    if (isGeneratorNodeName(name.c_str())) found.push_back({name, name.substr(NODE_PREFIX.size())});
  }
  for (const std::string& name : byId) {
    const std::string serial = serialFromByIdName(name);
    if (isGeneratorSerial(serial))
      found.push_back({std::string(BY_ID_FOLDER) + "/" + name, serial});
  }
  return found;
}

}  // namespace

std::string deviceFolder() {
  const char* folder = std::getenv("VORN_DEVICE_DIR");
  return folder && *folder ? folder : "/dev";
}

bool isPlainSerial(const char* serial) {
  if (!serial || !*serial) return false;
  for (const char* c = serial; *c; ++c) {
    const bool plain =
        (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
    if (!plain) return false;
  }
  return true;
}

std::string serialFromByIdName(const std::string& name) {
  // udev names the link usb-<vendor>_<model>_<serial>-if<nn>[-port<n>]; vendor
  // and model may hold further underscores, the serial number holds none.
  const std::string prefix = "usb-";
  if (name.compare(0, prefix.size(), prefix) != 0) return "";
  const std::size_t interfaceAt = name.rfind("-if");
  if (interfaceAt == std::string::npos || interfaceAt <= prefix.size()) return "";
  const std::string id = name.substr(prefix.size(), interfaceAt - prefix.size());
  const std::size_t lastUnderscore = id.rfind('_');
  if (lastUnderscore == std::string::npos) return "";
  return id.substr(lastUnderscore + 1);
}

std::vector<AttachedGenerator> scanGenerators() {
  bool opened = false;
  std::vector<AttachedGenerator> found;
  const std::string folder = deviceFolder();
  for (const Candidate& candidate : findCandidates(opened)) {
    const auto same = std::find_if(found.begin(), found.end(), [&](const AttachedGenerator& g) {
      return g.serial == candidate.serial;
    });
    if (same != found.end() && !same->denied) continue;
    // The opener's own checks, with what the open call said.
    const int fd = nodecalls::openNode((folder + "/" + candidate.name).c_str());
    const int error = errno;
    if (fd >= 0) nodecalls::closeNode(fd);
    const bool denied = fd < 0 && nodecalls::deniedByPermission(error);
    if (fd < 0 && !denied) continue;
    if (same != found.end()) {
      if (!denied) *same = {candidate.serial, candidate.name, false};
      continue;
    }
    found.push_back({candidate.serial, candidate.name, denied});
  }
  return found;
}

std::vector<std::string> listGeneratorSerials() {
  std::vector<std::string> serials;
  for (const AttachedGenerator& generator : scanGenerators())
    if (!generator.denied) serials.push_back(generator.serial);
  return serials;
}

int findPort(serDevice& device, char* dest, std::size_t destSize) {
  bool opened = false;
  const std::vector<Candidate> candidates = findCandidates(opened);
  if (!opened || !dest || destSize == 0) return 1;

  // A name that does not fit the destination with its terminating zero could
  // only be opened under a cut name, which names no node: it is passed over.
  const auto fits = [destSize](const Candidate& candidate) {
    return candidate.name.size() < destSize;
  };
  const Candidate* chosen = nullptr;
  // The chosen generator's node when it is attached; the first match otherwise.
  if (isPlainSerial(device.serialNumber)) {
    for (const Candidate& candidate : candidates) {
      if (fits(candidate) && candidate.serial == device.serialNumber) {
        chosen = &candidate;
        break;
      }
    }
  }
  // A serial number given for one command is never stood in for by another
  // generator: the command would talk to a generator nobody named.
  if (!chosen && device.serialRequired != 0) return 1;
  // The candidates list has the tty.usbserial- nodes first, so a serial/by-id
  // link is taken only when no such node exists.
  if (!chosen) {
    const auto first = std::find_if(candidates.begin(), candidates.end(), fits);
    if (first == candidates.end()) return 1;
    chosen = &*first;
  }

  std::memset(dest, 0, std::min<std::size_t>(destSize, 25));
  std::memcpy(dest, chosen->name.c_str(), chosen->name.size() + 1);
  return 0;
}

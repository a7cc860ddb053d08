// Device folders as the system may fill them: the entries of a scratch device
// folder (and of its serial/by-id folder) come from the input, and the scan
// must pick a generator's node by the naming rules only, never a name it
// cannot hold, never another generator than a required serial number names,
// and list each attached generator's serial number once.
//
// Input: lines. The first is the chosen serial number; every further line
// names an entry, in the device folder, or in serial/by-id when it begins
// with "@" (that character dropped).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/port_scan.h"
#include "device/ser_device.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"

namespace {

struct Entry {
  std::string name;  // relative to the device folder
  std::string serial;
  bool node = false;  // a tty.usbserial- entry (else a serial/by-id link)
};

bool alphanumeric(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// usb-<vendor>_<model>_<serial>-if<nn>...: the serial is what follows the
// last "_" before the last "-if".
std::string byIdSerial(const std::string& name) {
  if (name.rfind("usb-", 0) != 0) return "";
  const std::size_t interfaceAt = name.rfind("-if");
  if (interfaceAt == std::string::npos || interfaceAt < 5) return "";
  const std::string id = name.substr(4, interfaceAt - 4);
  const std::size_t underscore = id.rfind('_');
  return underscore == std::string::npos ? "" : id.substr(underscore + 1);
}

bool generatorSerial(const std::string& serial) {
  return serial.size() >= 4 && serial.compare(0, 2, "QZ") == 0 && alphanumeric(serial);
}

struct ScratchFolder {
  ScratchFolder() {
    folder = makeScratchFolder();
    byId = folder + "/serial/by-id";
    FUZZ_CHECK(mkdir((folder + "/serial").c_str(), 0755) == 0 && mkdir(byId.c_str(), 0755) == 0);
    setenv("VORN_DEVICE_DIR", folder.c_str(), 1);
    // Every entry links to one terminal: only what the opener would open
    // counts as an attached generator.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    FUZZ_CHECK(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const char* slave = ptsname(master);
    FUZZ_CHECK(slave != nullptr);
    terminal = slave;
  }
  ~ScratchFolder() {
    clear();
    rmdir(byId.c_str());
    rmdir((folder + "/serial").c_str());
    rmdir(folder.c_str());
    close(master);
  }
  void clear() {
    for (const std::string& path : made) unlink(path.c_str());
    made.clear();
  }
  std::string folder;
  std::string byId;
  std::set<std::string> made;  // the entries of this input
  int master = -1;
  std::string terminal;  // the terminal every entry links to
};

// chosenSerial: the serial number the input chose, as given to setSerialNumber.
void checkFound(serDevice& device, const std::string& chosenSerial,
                const std::vector<Entry>& entries, std::size_t room) {
  // Exactly the room given, so a write past it is caught.
  std::unique_ptr<char[]> dest(new char[room]);
  std::memset(dest.get(), 0x5A, room);
  const int result = findPort(device, dest.get(), room);

  std::vector<const Entry*> fitting;
  for (const Entry& entry : entries)
    if (entry.name.size() < room) fitting.push_back(&entry);
  // Held whole, or not at all: a cut serial number would name another generator.
  const std::string wanted = chosenSerial.size() < sizeof device.serialNumber ? chosenSerial : "";
  FUZZ_CHECK(wanted == device.serialNumber);
  const bool wantedThere = alphanumeric(wanted) &&
                           std::any_of(fitting.begin(), fitting.end(),
                                       [&](const Entry* entry) { return entry->serial == wanted; });
  // A required serial number is never stood in for by another generator.
  if (device.serialRequired != 0 && !wantedThere) {
    FUZZ_CHECK(result == 1);
    return;
  }
  FUZZ_CHECK((result == 0) == !fitting.empty());
  if (result != 0) return;

  const std::size_t length = strnlen(dest.get(), room);
  FUZZ_CHECK(length < room);
  const std::string name(dest.get(), length);
  for (std::size_t i = length; i < std::min<std::size_t>(room, 25); ++i) FUZZ_CHECK(dest[i] == 0);
  const auto chosen = std::find_if(fitting.begin(), fitting.end(),
                                   [&](const Entry* entry) { return entry->name == name; });
  FUZZ_CHECK(chosen != fitting.end());

  // The chosen generator's node when it is attached; a tty.usbserial- node
  // before a serial/by-id link otherwise.
  if (wantedThere) {
    FUZZ_CHECK((*chosen)->serial == wanted);
  } else {
    const bool anyNode =
        std::any_of(fitting.begin(), fitting.end(), [](const Entry* entry) { return entry->node; });
    FUZZ_CHECK((*chosen)->node == anyNode);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFolder scratch;
  scratch.clear();
  const std::string& folder = scratch.folder;
  const std::string& byId = scratch.byId;

  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  lines.push_back(line);

  serDevice device;
  initDevice(device);
  const std::string chosen = lines[0].c_str();  // up to a zero byte
  setSerialNumber(device, chosen.c_str());

  std::vector<Entry> entries;  // the generator's entries among those made
  std::set<std::string>& made = scratch.made;
  for (std::size_t i = 1; i < lines.size() && i <= 16; ++i) {
    const bool inById = !lines[i].empty() && lines[i][0] == '@';
    const std::string name = inById ? lines[i].substr(1) : lines[i];
    // Names a folder can hold.
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
      continue;
    if (!inById && name == "serial") continue;
    const std::string path = (inById ? byId : folder) + "/" + name;
    if (!made.insert(path).second) continue;
    FUZZ_CHECK(symlink(scratch.terminal.c_str(), path.c_str()) == 0);
    if (inById) {
      const std::string serial = byIdSerial(name);
      FUZZ_CHECK(serialFromByIdName(name) == serial);
      if (generatorSerial(serial)) entries.push_back({"serial/by-id/" + name, serial, false});
    } else if (name.size() >= 18 && name.compare(0, 16, "tty.usbserial-QZ") == 0) {
      entries.push_back({name, name.substr(14), true});
    }
  }

  // Every generator once: nodes first, then serial numbers only linked by id.
  const std::vector<std::string> serials = listGeneratorSerials();
  std::set<std::string> expected, nodeSerials;
  for (const Entry& entry : entries) {
    expected.insert(entry.serial);
    if (entry.node) nodeSerials.insert(entry.serial);
  }
  FUZZ_CHECK(std::set<std::string>(serials.begin(), serials.end()) == expected);
  FUZZ_CHECK(serials.size() == expected.size());
  for (std::size_t i = 0; i + 1 < serials.size(); ++i)
    FUZZ_CHECK(nodeSerials.count(serials[i]) || !nodeSerials.count(serials[i + 1]));

  // The room openPort gives and the 25 bytes of the classic scan; the
  // serial number as the window's choice, then as one given for a command.
  for (const int required : {0, 1}) {
    device.serialRequired = required;
    checkFound(device, chosen, entries, 512);
    checkFound(device, chosen, entries, 25);
  }
  return 0;
}

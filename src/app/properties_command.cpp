// The Properties command (Generator...): choosing the generator by the USB
// serial number of its adapter, or a generator on the network by the
// address of the serial port server in front of it. The choice is kept in
// the window, the device record and the settings file ("usbserial", or
// "address" with the last addresses used in "recentAddresses"), and shown in
// the status bar; nothing is sent to the generator.
#include <algorithm>
#include <sstream>

#include "app/my_frame.h"
#include "app/settings.h"
#include "common/prompts.h"
#include "device/generator_choice.h"
#include "device/link_address.h"
#include "run/ser_poller.h"

namespace {

constexpr char NETWORK_ENTRY[] = "Network generator...";
constexpr std::size_t RECENT_ADDRESSES = 5;
constexpr char NETWORK_TITLE[] = "Network generator";

// The canonical form of a network address, or "" when text is none.
std::string networkAddress(const std::string& text, std::string& reason) {
  LinkAddress parsed;
  if (!parseLinkAddress(text, parsed, reason)) return "";
  if (parsed.kind == LinkKind::Node) {
    reason = "the address must begin with rfc2217:// or tcp://";
    return "";
  }
  return formatLinkAddress(parsed);
}

// The valid network addresses of a blank-separated list, without repeats.
std::vector<std::string> addressList(const wxString& text) {
  std::vector<std::string> addresses;
  std::istringstream words(text.utf8_string());
  for (std::string word; words >> word && addresses.size() < RECENT_ADDRESSES;) {
    std::string reason;
    const std::string address = networkAddress(word, reason);
    if (!address.empty() &&
        std::find(addresses.begin(), addresses.end(), address) == addresses.end())
      addresses.push_back(address);
  }
  return addresses;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Asks for an address until a valid one is given (true) or the user cancels.
bool askAddress(std::string text, std::string& address) {
  for (;;) {
    const prompts::TextAnswer answer = prompts::current().enterText(
        std::string("Address of the generator's serial port server, for example ") +
            ADDRESS_EXAMPLE + " (RFC 2217) or tcp://192.168.1.20:4001 (raw TCP):",
        NETWORK_TITLE, text);
    if (!answer.ok) return false;
    text = trimmed(answer.text);
    std::string reason;
    address = networkAddress(text, reason);
    if (!address.empty()) return true;
    prompts::inform("\"" + text + "\" is not a network address: " + reason + ".", NETWORK_TITLE,
                    prompts::Icon::Warning);
  }
}

}  // namespace

void MyFrame::onProperties(wxCommandEvent&) {
  if (refuseWhileRunning("Properties")) return;

  // Opened before the dialog and closed after it; written back only when an
  // entry changed, so Cancel leaves the file as it was.
  Settings settings(appDir, true);
  wxString recentText;
  settings.read("recentAddresses", recentText);
  std::vector<std::string> recent = addressList(recentText);
  const std::vector<std::string> serials = generatorChoiceList();
  if (serials.empty()) {
    GeneratorState none;
    none.kind = GeneratorState::Kind::NotFound;
    displayControls.showGenerator(none);
  }
  // The attached generators, the addresses used last, and a new address.
  std::vector<std::string> choices = serials;
  choices.insert(choices.end(), recent.begin(), recent.end());
  choices.push_back(NETWORK_ENTRY);
  // The generator in use selected as the dialog opens.
  serDevice& device = generatorInUse.device();
  const std::string inUse = device.address[0] != '\0' ? device.address : device.serialNumber;
  const auto current = std::find(choices.begin(), choices.end() - 1, inUse);
  const int initial =
      current == choices.end() - 1 ? 0 : static_cast<int>(current - choices.begin());
  // Its own words while it lists USB serial numbers only; once it lists
  // network addresses too, words that fit them.
  const prompts::ChoiceAnswer answer =
      recent.empty()
          ? prompts::current().chooseOne(
                "Please select the USB serial number for the generator you want to control.",
                "Select USB Serial number", choices, initial)
          : prompts::current().chooseOne(
                "Please select the USB serial number or the network address of the generator "
                "you want to control.",
                "Select the generator", choices, initial);
  if (!answer.ok) return;

  const auto index = static_cast<std::size_t>(answer.index);
  const bool chosen = answer.index >= 0 && index < choices.size();
  if (chosen && index >= serials.size()) {
    std::string address = choices[index];
    if (index + 1 == choices.size() && !askAddress(device.address, address)) return;
    // Never changed while the poller opens the device.
    const auto claim = takeDevice("Not available while running", "Properties");
    if (!claim.owns_lock()) return;
    setAddress(device, address.c_str());
    recent.erase(std::remove(recent.begin(), recent.end(), address), recent.end());
    recent.insert(recent.begin(), address);
    if (recent.size() > RECENT_ADDRESSES) recent.resize(RECENT_ADDRESSES);
    std::string list;
    for (const std::string& entry : recent) list += (list.empty() ? "" : " ") + entry;
    settings.write("address", wxString::FromUTF8(address.c_str()));
    settings.write("recentAddresses", wxString::FromUTF8(list.c_str()));
    showNetworkAddress(wxString::FromUTF8(address.c_str()));
    return;
  }

  const std::string serial = chosen ? choices[index] : std::string();
  // Never changed while the poller opens the device.
  const auto claim = takeDevice("Not available while running", "Properties");
  if (!claim.owns_lock()) return;
  usbSerial = wxString::FromUTF8(serial.c_str());
  setSerialNumber(device, serial.c_str());
  settings.write("usbserial", usbSerial);
  // A USB generator chosen: the network address no longer applies.
  if (device.address[0] != '\0') {
    setAddress(device, "");
    settings.write("address", "");
  }
  showSerialNumber(usbSerial);
}

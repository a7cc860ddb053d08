// The Properties command: choosing the generator by the USB serial number of
// its adapter. The choice is kept in the window, the device record and the
// settings file, and shown in the status bar; nothing is sent to the generator.
#include "app/my_frame.h"
#include "app/settings.h"
#include "common/prompts.h"
#include "device/generator_choice.h"
#include "run/ser_poller.h"

void MyFrame::onProperties(wxCommandEvent&) {
  if (refuseWhileRunning("Properties")) return;

  // Opened before the dialog and closed after it; written back only when an
  // entry changed, so Cancel leaves the file as it was.
  Settings settings(appDir, true);
  const std::vector<std::string> choices = generatorChoiceList();
  if (choices.empty()) {
    GeneratorState none;
    none.kind = GeneratorState::Kind::NotFound;
    displayControls.showGenerator(none);
  }
  const prompts::ChoiceAnswer answer = prompts::current().chooseOne(
      "Please select the USB serial number for the generator you want to control.",
      "Select USB Serial number", choices);
  if (!answer.ok) return;

  const std::string chosen =
      answer.index >= 0 && static_cast<std::size_t>(answer.index) < choices.size()
          ? choices[static_cast<std::size_t>(answer.index)]
          : std::string();
  // Never changed while the poller opens the device.
  const auto claim = takeDevice("Not available while running", "Properties");
  if (!claim.owns_lock()) return;
  usbSerial = wxString::FromUTF8(chosen.c_str());
  setSerialNumber(device, chosen.c_str());
  settings.write("usbserial", usbSerial);
  showSerialNumber(usbSerial);
}

// Device information (36 bytes) and key pad status (100 bytes) records as the
// generator may send them, decoded and formatted for the "Status messages"
// page. The texts are read back: every line in its place, every number equal
// to the big-endian field it comes from, nothing cut.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "maintenance/device_records.h"

namespace {

std::uint32_t bigEndian(const unsigned char* record, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value * 256 + record[offset + i];
  return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The whole text is a number of the base, nothing before or after it.
long long number(const std::string& text, int base) {
  FUZZ_CHECK(!text.empty() && text.find_first_of(" +\t") == std::string::npos);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, base);
  FUZZ_CHECK(*end == '\0');
  return value;
}

// A line made of its label and a number.
long long labelled(const std::string& line, const std::string& label, int base) {
  FUZZ_CHECK(line.compare(0, label.size(), label) == 0);
  return number(line.substr(label.size()), base);
}

const char* const MODELS[] = {"Kesh", "Lume", "Drin", "Tiro", "Pask"};

void checkDeviceInfo(const unsigned char* b) {
  DeviceInfo record;
  std::memcpy(record.bytes, b, DEVICE_INFO_SIZE);
  FUZZ_CHECK(record.firmwareVersion() == b[35]);
  const std::string text = deviceInfoText(decodeDeviceInfo(record));
  const std::vector<std::string> lines = split(text, '\n');

  const std::uint32_t model = bigEndian(b, 0, 4);
  FUZZ_CHECK(lines[0] == std::string("Model:  ") + (model < 5 ? MODELS[model] : "Unknown"));
  if (bigEndian(b, 4, 4) != 0x19051966) {
    // The two lines, then the line that says the record is not valid.
    FUZZ_CHECK(!record.valid());
    FUZZ_CHECK(lines.size() == 4 && lines[2].empty());
    FUZZ_CHECK(labelled(lines[1], "Last error:  ", 10) == bigEndian(b, 16, 2));
    const std::string notValid = "Not a valid device information record: its magic number is ";
    FUZZ_CHECK(lines[3].compare(0, notValid.size(), notValid) == 0);
    FUZZ_CHECK(lines[3].size() == notValid.size() + 8 + std::string(", not 19051966.").size());
    FUZZ_CHECK(number(lines[3].substr(notValid.size(), 8), 16) == bigEndian(b, 4, 4));
    FUZZ_CHECK(lines[3].compare(notValid.size() + 8, std::string::npos, ", not 19051966.") == 0);
    return;
  }
  FUZZ_CHECK(record.valid());
  FUZZ_CHECK(lines.size() == 12);
  FUZZ_CHECK(labelled(lines[1], "Firmware Ver: ", 10) == b[35]);
  FUZZ_CHECK(labelled(lines[2], "BIOS Ver:", 10) == b[34]);
  FUZZ_CHECK(labelled(lines[3], "Last error:  ", 10) == bigEndian(b, 16, 2));
  FUZZ_CHECK(labelled(lines[4], "Flash errors: ", 10) == b[32]);
  FUZZ_CHECK(labelled(lines[5], "USB errors: ", 10) == b[33]);
  FUZZ_CHECK(lines[6] == "Magic number: 19051966");
  FUZZ_CHECK(labelled(lines[7], "Serial: ", 16) == bigEndian(b, 26, 2));
  FUZZ_CHECK(labelled(lines[8], "Firmware CRC: ", 16) == bigEndian(b, 20, 2));
  FUZZ_CHECK(labelled(lines[9], "Firmware size: ", 10) == bigEndian(b, 8, 4));
  FUZZ_CHECK(labelled(lines[10], "Num files: ", 10) == bigEndian(b, 28, 2));
  FUZZ_CHECK(labelled(lines[11], "Free pages: ", 10) == bigEndian(b, 30, 2));
}

void checkKeypad(const unsigned char* b) {
  KeypadStatus record;
  std::memcpy(record.bytes, b, KEYPAD_STATUS_SIZE);
  const std::string text = keypadStatusText(decodeKeypadStatus(record));
  const std::vector<std::string> lines = split(text, '\n');
  // Header, dashes, 16 rows, and nothing after the last line end.
  FUZZ_CHECK(lines.size() == 19 && lines[18].empty());
  FUZZ_CHECK(lines[0] == "Key\tError\t\tStatus\tSignal\tReference\tDelta\tNDI");
  FUZZ_CHECK(lines[1] == std::string(70, '-'));
  const std::uint32_t error = bigEndian(b, 0, 4) & 0xFFF8F8FCu;
  for (std::size_t k = 0; k < 16; ++k) {
    const std::vector<std::string> cells = split(lines[2 + k], '\t');
    FUZZ_CHECK(cells.size() == 9 && cells[2].empty() && cells[6].empty());
    const std::uint32_t signal = bigEndian(b, 4 + 2 * k, 2);
    const std::uint32_t reference = bigEndian(b, 36 + 2 * k, 2);
    FUZZ_CHECK(number(cells[0], 10) == static_cast<long long>(k));
    FUZZ_CHECK(number(cells[1], 16) == error);
    FUZZ_CHECK(number(cells[3], 16) == (b[84 + k] & 0x17));
    FUZZ_CHECK(number(cells[4], 10) == signal);
    FUZZ_CHECK(number(cells[5], 10) == reference);
    FUZZ_CHECK(number(cells[7], 10) ==
               static_cast<long long>(reference) - static_cast<long long>(signal));
    FUZZ_CHECK(number(cells[8], 10) == b[68 + k]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The device information record, then the key pad record; missing bytes are 0.
  unsigned char bytes[DEVICE_INFO_SIZE + KEYPAD_STATUS_SIZE] = {};
  std::memcpy(bytes, data, std::min(size, sizeof bytes));
  checkDeviceInfo(bytes);
  checkKeypad(bytes + DEVICE_INFO_SIZE);
  return 0;
}

// Which device-folder entry findPort takes, and which generators
// listGeneratorSerials offers, in a temporary device folder.
#include "device/port_scan.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/ser_device.h"
#include "pty_fixture.h"

namespace {

// Links every name to /dev/null: findPort only reads names.
void populate(const testpty::DeviceFolder& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) folder.link(name, "/dev/null");
}

// What findPort copied, or "" when it found nothing.
std::string found(const char* serial = "", std::size_t destSize = 512, bool required = false) {
  serDevice device;
  initDevice(device);
  setSerialNumber(device, serial);
  device.serialRequired = required ? 1 : 0;
  std::vector<char> dest(destSize, 'x');
  if (findPort(device, dest.data(), dest.size()) != 0) return "";
  return std::string(dest.data());
}

// The first of the given names in the order the folder lists them.
std::string firstListed(const testpty::DeviceFolder& folder,
                        const std::vector<std::string>& names) {
  DIR* dir = opendir(folder.path().c_str());
  std::string first;
  while (const dirent* entry = readdir(dir)) {
    for (const std::string& name : names)
      if (first.empty() && name == entry->d_name) first = name;
  }
  closedir(dir);
  return first;
}

}  // namespace

TEST(FindPort, NameRules) {
  struct Case {
    std::vector<std::string> entries;
    std::string expected;  // "" for none
  };
  const Case cases[] = {
      {{}, ""},
      {{"tty.usbserial-QZ1"}, ""},                     // 17 characters: too short
      {{"tty.usbserial-QZ12"}, "tty.usbserial-QZ12"},  // 18 characters: taken
      {{"tty.usbserial-AB1234", "cu.usbserial-QZ1234", "ttyUSB0", "tty.usbserial-qz1234"}, ""},
      {{"tty.usbserial-AB1234", "tty.usbserial-QZ7777"}, "tty.usbserial-QZ7777"},
      // A long name is copied whole, not cut at 25 characters.
      {{"tty.usbserial-QZ0123456789AB"}, "tty.usbserial-QZ0123456789AB"},
  };
  for (const Case& c : cases) {
    testpty::DeviceFolder folder;
    populate(folder, c.entries);
    EXPECT_EQ(found(), c.expected) << "first entry: " << (c.entries.empty() ? "" : c.entries[0]);
  }
}

TEST(FindPort, MissingFolderFindsNothing) {
  setenv("VORN_DEVICE_DIR", "/nonexistent/vorn-devices", 1);
  EXPECT_EQ(found(), "");
  unsetenv("VORN_DEVICE_DIR");
}

TEST(FindPort, DestinationOfTwentyFiveBytes) {
  testpty::DeviceFolder folder;
  populate(folder, {"tty.usbserial-QZ1234"});
  serDevice device;
  initDevice(device);
  char dest[25];
  std::memset(dest, 'x', sizeof dest);
  ASSERT_EQ(findPort(device, dest, sizeof dest), 0);
  EXPECT_STREQ(dest, "tty.usbserial-QZ1234");
  for (std::size_t i = 20; i < sizeof dest; ++i) EXPECT_EQ(dest[i], '\0') << i;

  // A name that does not fit with its terminating zero is passed over rather
  // than cut into a name that opens nothing.
  folder.remove("tty.usbserial-QZ1234");
  populate(folder, {"tty.usbserial-QZ0123456789"});
  EXPECT_EQ(findPort(device, dest, sizeof dest), 1);
}

TEST(FindPort, ChosenSerialPicksAmongAdapters) {
  testpty::DeviceFolder folder;
  const std::vector<std::string> nodes = {"tty.usbserial-QZAAAA", "tty.usbserial-QZBBBB"};
  populate(folder, nodes);
  const std::string first = firstListed(folder, nodes);

  EXPECT_EQ(found(), first);
  EXPECT_EQ(found("QZAAAA"), "tty.usbserial-QZAAAA");
  EXPECT_EQ(found("QZBBBB"), "tty.usbserial-QZBBBB");
  EXPECT_EQ(found("QZCCCC"), first);  // not attached: the first match
  // Anything but letters and digits never picks a node.
  for (const char* unsafe : {"QZBBBB/", "../tty.usbserial-QZBBBB", "QZ BBBB", "QZBB.BB"})
    EXPECT_EQ(found(unsafe), first) << unsafe;
}

// A serial number given for one command opens exactly its generator or
// none: never the first found, never one whose serial number it begins with.
TEST(FindPort, RequiredSerialIsNeverStoodInFor) {
  testpty::DeviceFolder folder;
  const std::string longest = "QZ" + std::string(29, '7');  // 31 characters: held whole
  const auto byId = [](const std::string& serial) {
    return "serial/by-id/usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0";
  };
  populate(folder, {"tty.usbserial-QZAAAA", byId("QZBBBB"), byId(longest)});
  const auto required = [](const std::string& serial) { return found(serial.c_str(), 512, true); };
  EXPECT_EQ(required("QZAAAA"), "tty.usbserial-QZAAAA");
  EXPECT_EQ(required("QZBBBB"), byId("QZBBBB"));
  EXPECT_EQ(required(longest), byId(longest));
  for (const std::string& other :
       {std::string("QZCCCC"), std::string("QZAAA"), std::string("QZAAAAA"), longest + "7",
        longest + "8" + std::string(8, '9'), std::string("QZAAAA/"), std::string()}) {
    EXPECT_EQ(required(other), "") << other;
  }
  // The window's choice: a serial number that is not held whole is no
  // choice (the first generator found answers, as when none was chosen),
  // never the one whose serial number it begins with.
  EXPECT_EQ(found((longest + "7").c_str()), "tty.usbserial-QZAAAA");
}

TEST(FindPort, SerialByIdWhenNoNamedNode) {
  testpty::DeviceFolder folder;
  const std::string byId = "serial/by-id/usb-FTDI_FT232R_USB_UART_QZ12AB-if00-port0";
  populate(folder, {byId, "serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ1-if00-port0"});
  EXPECT_EQ(found(), byId);

  // A named node comes first; the chosen serial still reaches the by-id link.
  populate(folder, {"tty.usbserial-QZ9999"});
  EXPECT_EQ(found(), "tty.usbserial-QZ9999");
  EXPECT_EQ(found("QZ12AB"), byId);
}

TEST(SerialFromByIdName, Forms) {
  struct Case {
    const char* name;
    const char* serial;
  };
  const Case cases[] = {
      {"usb-FTDI_FT232R_USB_UART_QZ12AB-if00-port0", "QZ12AB"},
      {"usb-FTDI_TTL232R-3V3_QZ0001-if00-port0", "QZ0001"},
      {"usb-Vendor_QZ77-if01", "QZ77"},
      {"pci-0000:00:14.0-usb-0:1:1.0-port0", ""},
      {"usb-NoSerial-if00-port0", ""},
      {"usb-FTDI_FT232R_QZ12", ""},  // no interface part
  };
  for (const Case& c : cases) EXPECT_EQ(serialFromByIdName(c.name), c.serial) << c.name;
}

TEST(ListGeneratorSerials, NodesAndByIdWithoutDuplicates) {
  testpty::DeviceFolder folder;
  testpty::Pty pty;
  for (const char* name : {"tty.usbserial-QZAAAA", "tty.usbserial-AB1234", "tty.usbserial-QZ1",
                           "serial/by-id/usb-FTDI_FT232R_USB_UART_QZAAAA-if00-port0",
                           "serial/by-id/usb-FTDI_FT232R_USB_UART_QZCCCC-if00-port0",
                           "serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"})
    folder.link(name, pty.slavePath());
  EXPECT_EQ(listGeneratorSerials(), (std::vector<std::string>{"QZAAAA", "QZCCCC"}));
}

// Only what the opener would open is a generator: a regular file, a folder,
// a named pipe, a dangling link or a device that is no terminal, each named
// like a generator's node, is not; a name holding a line end is one entry.
TEST(ListGeneratorSerials, OnlyWhatWouldBeOpened) {
  testpty::DeviceFolder folder;
  testpty::Pty pty;
  const std::string at = folder.path() + "/tty.usbserial-";
  std::FILE* file = std::fopen((at + "QZFILE").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ASSERT_EQ(::mkdir((at + "QZFOLDER").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((at + "QZPIPE").c_str(), 0600), 0);
  folder.link("tty.usbserial-QZGONE", folder.path() + "/nothing-here");
  folder.link("tty.usbserial-QZNULL", "/dev/null");
  folder.link("tty.usbserial-QZ12\nQZ34", pty.slavePath());
  const std::vector<AttachedGenerator> found = scanGenerators();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].serial, "QZ12\nQZ34");
  EXPECT_EQ(found[0].node, "tty.usbserial-QZ12\nQZ34");
  EXPECT_FALSE(found[0].denied);
  EXPECT_EQ(listGeneratorSerials(), (std::vector<std::string>{"QZ12\nQZ34"}));
  // Looking sent nothing down the line.
  EXPECT_TRUE(pty.drain(50).empty());
}

TEST(IsPlainSerial, LettersAndDigitsOnly) {
  EXPECT_TRUE(isPlainSerial("QZ12ab"));
  for (const char* bad : {"", "QZ/1", "..", "QZ-1", "QZ 1", "QZ\xC3\xA9"})
    EXPECT_FALSE(isPlainSerial(bad)) << bad;
  EXPECT_FALSE(isPlainSerial(nullptr));
}

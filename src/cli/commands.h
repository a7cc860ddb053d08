// The subcommands of vornctl, each on the core's command functions with the
// terminal's prompter and window; each returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "device/ser_device.h"

namespace cli {

struct Options {
  std::string serial;              // --serial: the generator to use
  std::string port;                // --port: its device path or network address
  bool simulate = false;           // --simulate: a simulated generator for this command
  bool json = false;               // --json: decoded fields for machines
  bool yes = false;                // --yes: confirmations answered OK
  bool standAlone = false;         // run --stand-alone
  double runTimeout = 10;          // run --timeout: seconds without a valid answer before giving up
  std::string file;                // run FILE
  std::vector<std::string> files;  // copy FILE...
  std::string image;               // upgrade [IMAGE]
};

struct Context {
  Options options;
  std::string appDir;        // the program's folder (settings, data files)
  bool interactive = false;  // confirmations can be asked (standard input and error are terminals)
  bool progress = false;     // progress is shown (standard error is a terminal, no --json)
};

// Readies device for the command's generator (--port or --serial, else the
// settings' choice); an exit status other than 0 ends the command.
int prepareDevice(const Context& context, serDevice& device);
// The device path or network address that names the command's generator
// (--port, else the settings' address unless --serial or --simulate); empty
// when the generator is found by the scan.
std::string chosenAddress(const Context& context);

// For a command that found no generator: where it looked and the ways out
// (the udev rule, --serial, --simulate); with serialOption, the generators
// that are attached. Empty when generators are attached and none was asked
// for by serial number (the node was found but did not open).
std::string noGeneratorHelp(const std::string& serialOption);

// Returns code; when it says that no generator was reached on the network,
// tells why on stderr first.
int withLinkReason(const serDevice& device, int code);

int listCommand(const Context& context);
int infoCommand(const Context& context);
int keypadCommand(const Context& context);
int stopCommand(const Context& context);
int runCommand(const Context& context);
int copyCommand(const Context& context);
int deleteAutorunCommand(const Context& context);
int prepareFirmwareCommand(const Context& context);
int upgradeCommand(const Context& context);
int pathsCommand(const Context& context);

}  // namespace cli

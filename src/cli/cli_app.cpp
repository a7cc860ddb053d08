// Parsing vornctl's command line and running the chosen subcommand.
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/generator_access.h"
#include "common/app_paths.h"
#include "common/stop_signals.h"
#include "device/link_address.h"
#include "device/port_scan.h"

#ifndef VORN_VERSION
// A build that defines no version still compiles; --version then prints "vornctl unknown".
#define VORN_VERSION "unknown"
#endif

namespace cli {
namespace {

const char* const DESCRIPTION =
    "vornctl: the Vorn frequency generator from the command line.\n"
    "It speaks the same bytes as the Vorn window, one subcommand per command.\n"
    "The generator is looked for in /dev, or in the folder that the environment\n"
    "variable VORN_DEVICE_DIR names; --serial, else the settings' choice, picks\n"
    "one of several. --port names it directly: a device path, or a serial port\n"
    "server on the network as rfc2217://HOST:PORT or tcp://HOST:PORT.";

// A serial number that can pick a node: letters and digits only.
struct SerialValidator : CLI::Validator {
  // The checks here and below only fill the base class's fields and add no state of their own, so
  // they still work when check() keeps a plain CLI::Validator copy. Their function returns an
  // empty string for a valid value, and otherwise the text of the error.
  SerialValidator() {
    name_ = "SERIAL";
    func_ = [](const std::string& serial) {
      return isPlainSerial(serial.c_str())
                 ? std::string()
                 : std::string("a serial number has letters and digits only");
    };
  }
};

// Whether --json is among the arguments, for a command line that could not be
// parsed.
bool asksForJson(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program. The raw arguments are searched because
  // options.json may not be filled in when parsing throws.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") return true;
  }
  return false;
}

// A device path, or a network address that parses.
struct PortValidator : CLI::Validator {
  PortValidator() {
    name_ = "ADDRESS";
    func_ = [](const std::string& port) {
      // The parsed address is dropped: only success or the reason counts here, and options.port
      // keeps the text as typed.
      LinkAddress address;
      std::string reason;
      return parseLinkAddress(port, address, reason) ? std::string() : reason;
    };
  }
};

// Seconds a monitored run may stay without a valid answer: a number above 0.
struct SecondsValidator : CLI::Validator {
  SecondsValidator() {
    name_ = "SECONDS";
    func_ = [](const std::string& text) {
      // Receives how many characters stod consumed, so that trailing text is noticed: "10s" gives
      // 2 of 3 characters and is refused.
      std::size_t used = 0;
      double seconds = 0;
      try {
        seconds = std::stod(text, &used);
      } catch (const std::exception&) {
        // stod throws for text without a number and for one out of range, such as "1e999"; 0 sends
        // both to the message below.
        used = 0;
      }
      // The finite test is needed because stod also accepts "inf" and "nan".
      if (used == 0 || used != text.size() || !std::isfinite(seconds))
        return "takes a number of seconds, not '" + text + "'";
      if (seconds <= 0) return "takes a number of seconds above 0, not " + text;
      return std::string();
    };
  }
};

// The first argument that names no option nor an option's value, when it
// names no subcommand either: "vornctl frobnicate" is told as that, not as
// a subcommand that is missing.
std::string unknownSubcommand(const CLI::App& app, int argc, char** argv) {
  // Runs before the parser, so it walks the raw arguments. The first plain word decides: in "run
  // a.frq" the loop returns at "run" and never judges the file name.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return {};
    if (arg == "--serial" || arg == "--port") {
      // Steps over the value given as a separate argument. In "--serial A12 list", A12 would
      // otherwise be reported as an unknown subcommand. The form --serial=A12 is one argument and
      // is passed over by the dash test below.
      ++i;
      continue;
    }
    if (!arg.empty() && arg[0] == '-') continue;
    // The empty filter asks for all defined subcommands; without an argument the call would return
    // only those already parsed, which are none at this point.
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == arg) return {};
    }
    return arg;
  }
  return {};
}

// Joins the names with commas for the error message, as in "list, info, keypad".
std::string subcommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

}  // namespace

// Defines the options and subcommands, parses, then sets up the context and runs the one chosen
// handler. Its result is the process's exit status: EXIT_USAGE for a wrong command line, otherwise
// what the handler or a failed simulator start gives.
int runCli(int argc, char** argv) {
  CLI::App app{DESCRIPTION, "vornctl"};
  app.set_version_flag("--version", std::string("vornctl ") + VORN_VERSION);
  app.footer(exitCodeTable());
  app.require_subcommand(1);
  // Lets the general options also follow the subcommand, as in "vornctl stop --json". Subcommands
  // inherit this setting when they are created, so it must come before the add calls.
  app.fallthrough();

  Context context;
  // The parser writes straight into the context that the handler later receives.
  Options& options = context.options;
  CLI::Option* serial =
      app.add_option("--serial", options.serial, "USB serial number of the generator to use")
          ->check(SerialValidator());
  CLI::Option* simulate = app.add_flag("--simulate", options.simulate,
                                       "start a simulated generator for this command and use it");
  // An address already names the generator, so combining --port with --serial or --simulate is a
  // parse error.
  app.add_option("--port", options.port,
                 "the generator's device path, or its network address: rfc2217://HOST:PORT "
                 "(the line set through the server) or tcp://HOST:PORT (raw)")
      ->check(PortValidator())
      ->excludes(serial)
      ->excludes(simulate);
  app.add_flag("--json", options.json,
               "results as JSON on stdout; messages as JSON lines on stderr, the last one "
               "with the exit status when the command fails");

  // Empty until parsing succeeds; require_subcommand(1) makes sure that exactly one callback has
  // filled it before it is called.
  std::function<int(const Context&)> command;
  const auto add = [&](const char* name, const char* help, int (*handler)(const Context&)) {
    CLI::App* sub = app.add_subcommand(name, help);
    // Parsing only records the handler, since the context is not complete until later. The handler
    // is captured by value because the parameter is gone when the callback runs.
    sub->callback([&command, handler] { command = handler; });
    return sub;
  };
  add("list", "attached generators and the one the settings choose", listCommand);
  add("info", "the generator's device information (as Device Info shows it)", infoCommand);
  add("keypad", "the state of the generator's key pad (as Key pad status shows it)", keypadCommand);
  add("stop", "stop the program the generator runs", stopCommand);
  CLI::App* run = add("run",
                      "send a program file to the generator and start it; monitored: one line "
                      "per changed status until it stops (Ctrl-C stops it)",
                      runCommand);
  run->add_option("FILE", options.file, "the program file (.frq)")->required();
  run->add_flag("--stand-alone", options.standAlone,
                "let the generator run it on its own and return at once");
  run->add_option("--timeout", options.runTimeout,
                  "seconds the generator may stay silent or away during a monitored run "
                  "before it is stopped and the run given up (default 10)")
      ->check(SecondsValidator());
  CLI::App* copy = add("copy", "store program files in the generator's flash memory", copyCommand);
  copy->add_option("FILE", options.files, "program files to store")->required();
  copy->add_flag("-y,--yes", options.yes, "do not ask for confirmation");
  CLI::App* remove =
      add("delete-autorun", "delete the generator's autorun program", deleteAutorunCommand);
  remove->add_flag("-y,--yes", options.yes, "do not ask for confirmation");
  add("prepare-firmware", "make the firmware image vorn.bin from the raw firmware vorn.b",
      prepareFirmwareCommand);
  CLI::App* upgrade = add("upgrade", "send a firmware image to the generator", upgradeCommand);
  upgrade->add_option("IMAGE", options.image,
                      "the image (default: firmware/vorn.bin, from the current folder or the "
                      "installed data)");
  upgrade->add_flag("-y,--yes", options.yes, "do not ask for confirmation");
  add("paths", "where the help book and the firmware files are found", pathsCommand);

  try {
    // Checked ahead of parse and inside the try, so that this error takes the same path to text or
    // JSON as the parser's own.
    const std::string unknown = unknownSubcommand(app, argc, argv);
    if (!unknown.empty()) {
      throw CLI::ParseError(
          "Unknown subcommand '" + unknown + "'; the subcommands are " + subcommandNames(app) + ".",
          CLI::ExitCodes::ExtrasError);
    }
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A script that asked for JSON gets a wrong command line as JSON too.
    if (error.get_exit_code() != 0 && asksForJson(argc, argv)) {
      // The command's console is created only after a successful parse, so this path needs its
      // own.
      Console console(true);
      console.message(error.what());
      return console.finish(EXIT_USAGE);
    }
    // Help and version requests also arrive as exceptions, with code 0: exit prints them and they
    // count as done. The library's other codes are all turned into EXIT_USAGE.
    return app.exit(error) == 0 ? EXIT_DONE : EXIT_USAGE;
  }

  // getenv returns null for an unset variable, which must not become a std::string; an empty text
  // is passed instead.
  const char* path = std::getenv("PATH");
  context.appDir = findAppDir(argc > 0 ? argv[0] : "", path ? path : "");
  // Both streams must be terminals: with standard error sent to a log, for example, the command
  // counts as not interactive.
  context.interactive = standardInputIsTerminal() && standardErrorIsTerminal();
  // With --json standard error carries JSON only: no progress texts.
  context.progress = standardErrorIsTerminal() && !options.json;
  Console console(options.json);
  const ConsoleScope consoleScope(console);

  // The stop requests a monitored run answers with Stop: held before any
  // thread starts, so that every thread leaves them to the run.
  if (run->parsed()) holdStopSignals();
  // Declared outside the if so that the simulated generator lives until the command has finished.
  std::unique_ptr<SimulatedGenerator> simulated;
  if (options.simulate) {
    simulated = std::make_unique<SimulatedGenerator>();
    std::string error;
    if (!simulated->start(options.serial, error)) {
      console.message(error);
      return console.finish(EXIT_FAILED);
    }
  }
  const int status = command(context);
  // Where it looked and the ways out, when it looked (not for an address).
  if (status == EXIT_NO_GENERATOR && chosenAddress(context).empty()) {
    // The help must go out before finish, because with --json the last line of a failed command
    // carries the exit status.
    const std::string help = noGeneratorHelp(options.serial);
    if (!help.empty()) console.message(help);
  }
  return console.finish(status);
}

}  // namespace cli

// What the simulated generator keeps between exchanges (attention, the
// program block, the flash store, the autorun file, the running program, a
// test's scripted answers) and how each received command changes it and what
// it answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "sim/command_parser.h"
#include "sim/fault_queue.h"
#include "sim/generator.h"
#include "sim/program_run.h"
#include "sim/status_script.h"

namespace vornsim {

struct GeneratorState {
  using Clock = std::chrono::steady_clock;

  explicit GeneratorState(const Config& config) : autorun(config.autorunPresent) {}

  // Acts on one command and appends its reply, shaped by the faults, to out.
  void handle(const CommandEvent& e, const Config& config, Clock::time_point now,
              FaultQueue& faults, std::vector<Outgoing>& out);
  uint16_t freePages(const Config& config) const;

  bool attention = false;
  ProgramRun run;
  bool monitored = false;
  bool haveProgram = false;
  std::vector<uint8_t> program;  // last accepted program block
  std::vector<Generator::FlashFile> flash;
  std::vector<Generator::FlashFile> pendingFlash;  // stored, not yet made visible by 0x11
  bool autorun = true;
  std::vector<uint8_t> lastBlock;
  std::vector<uint8_t> lastFirmware;
  StatusScript script;  // answers to 01 and 03 in place of the program's
};

}  // namespace vornsim

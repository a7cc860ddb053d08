// The fixture of vornctl's tests: the built program started beside a
// simulated generator, as a user starts it (vornctl_process.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../device/sim_line.h"
#include "../shared/temp_folder.h"
#include "sim/generator.h"
#include "vornctl_process.h"

namespace vornctltest {

// vornctl started from a folder of its own (its settings and data files are
// there: bin/vorn.cfg, bin/firmware/), with its per-user settings and
// temporary files in that folder too, and a simulated generator in a device
// folder of the test's own. Base: the test's gtest base (a parameterised one).
template <class Base = ::testing::Test>
struct Fixture : Base {
  explicit Fixture(const vornsim::Config& config = {}) : sim(config) {}

  void SetUp() override {
    ASSERT_TRUE(sim.start(devices.path())) << sim.lastError();
    std::filesystem::create_directories(folder / "bin/firmware");
    std::filesystem::create_symlink(VORNCTL_PATH, program);
  }

  Result vornctl(const std::vector<std::string>& args, const std::string& input = "") {
    return run(program, args, input, environment());
  }
  std::vector<std::string> environment() const {
    return {"HOME=" + folder.path(), "TMPDIR=" + folder.path()};
  }
  // What the generator received, once count bytes are there and the line is quiet.
  simline::Bytes wire(std::size_t count) {
    sim.waitReceived(count, 3000);
    sim.waitIdle(60, 2000);
    return sim.received();
  }
  // A file of the test's folder with text in it; its path.
  std::string file(const std::string& name, const std::string& text) {
    putFile(folder / name, text);
    return folder / name;
  }

  testpty::DeviceFolder devices;
  vornsim::Generator sim;
  TempFolder folder;
  const std::string program = folder / "bin/vornctl";
};

}  // namespace vornctltest

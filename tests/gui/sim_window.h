// A main window whose generator is the simulated one: the device folder is
// named to the window through VORN_DEVICE_DIR, and the generator is attached
// before the window is built, so that the start-up stop reaches it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../device/pty_fixture.h"
#include "gui_test.h"
#include "sim/generator.h"

struct SimWindowTest : ::testing::Test {
  using Bytes = std::vector<unsigned char>;

  explicit SimWindowTest(const vornsim::Config& config = {}) : sim(config) {}

  void SetUp() override {
    ASSERT_TRUE(sim.start(devices.path())) << sim.lastError();
    std::filesystem::create_directories(folder / "bin");
    frame = makeFrame(folder);
    waitForStartupStop(frame);
    // The start-up stop (wake-up sequence and ten stop bytes) is in the
    // generator before a test clears what it received: under load it could
    // arrive later and be taken for the test's own bytes.
    ASSERT_TRUE(sim.waitReceived(5 + 10, 3000));
    sim.waitIdle(60, 2000);
  }
  void TearDown() override {
    if (frame) closeFrame(frame);
  }

  // What the generator received once count bytes are in and the line is quiet.
  Bytes wire(std::size_t count) {
    sim.waitReceived(count, 3000);
    sim.waitIdle(60, 2000);
    return sim.received();
  }

  testpty::DeviceFolder devices;
  vornsim::Generator sim;
  TempFolder folder;
  ScriptedPrompter prompter;
  MyFrame* frame = nullptr;
};

// The generator in use without a window: its poller's cycles driven by hand
// against the simulated generator, its run record, its views and its
// questions (is a run going, the run controls only while one is).
#include "run/generator_in_use.h"

#include <gtest/gtest.h>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "recording_controls.h"
#include "run/run_program.h"
#include "text_editor.h"

namespace {

struct GeneratorInUseTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(line.started) << line.sim.lastError();
    generator.display().attachControls(&controls);
    generator.device().readTimeoutMs = 300;
    poller.beginPolling();
  }
  void cycle() {
    poller.runCycle();
    generator.showHandedOver();
  }
  std::string status() { return controls.labels[DisplayLabel::State]; }

  simline::SimLine line;
  ScriptedPrompter prompter;
  RecordingControls controls;
  GeneratorInUse generator{controls};
  PollCycle& poller = generator.startPolling<PollCycle>({});
};

TEST_F(GeneratorInUseTest, AMonitoredRunFromItsStartToStop) {
  // The start-up stop: no run, the editor editable, no record.
  generator.requestStop();
  cycle();
  EXPECT_FALSE(generator.runGoing());
  EXPECT_TRUE(controls.editable);
  EXPECT_FALSE(generator.monitoredRun().has_value());
  // A run control without a run is not even asked for.
  generator.requestControl(7);
  EXPECT_EQ(poller.control7Request.load(), 0);

  TextEditor editor("dwell 30\ngrs\n1000\n");
  ASSERT_EQ(runProgram(generator.device(), poller, editor, &generator.programLines(), false),
            CommandOutcome::Done);
  generator.startMonitoredRun();
  EXPECT_TRUE(generator.runGoing());
  cycle();
  EXPECT_EQ(status(), "Status          : *Running line 3");
  EXPECT_EQ(controls.labels[DisplayLabel::RowA], "A    1000.000        50.0");
  EXPECT_EQ(controls.states.back(), "Running line 3");
  ASSERT_TRUE(generator.monitoredRun().has_value());
  EXPECT_EQ(generator.monitoredRun()->samples().size(), 1u);
  EXPECT_EQ(generator.grsHits().hitCount, 1);
  generator.requestControl(7);
  EXPECT_EQ(poller.control7Request.load(), 1);

  generator.requestStop();
  cycle();
  EXPECT_FALSE(generator.runGoing());
  EXPECT_TRUE(generator.monitoredRun()->closed());
  EXPECT_EQ(generator.monitoredRun()->samples().back().kind, RunSample::Kind::Stopped);
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(controls.states.back(), "Stopped");
  EXPECT_TRUE(controls.editable);
  // The record of the last run stays until the next one starts.
  ASSERT_EQ(runProgram(generator.device(), poller, editor, &generator.programLines(), false),
            CommandOutcome::Done);
  EXPECT_TRUE(generator.monitoredRun()->closed());
  generator.startMonitoredRun();
  EXPECT_FALSE(generator.monitoredRun()->closed());
  EXPECT_EQ(generator.monitoredRun()->run(), 2u);
  generator.requestStop();
  cycle();
}

}  // namespace

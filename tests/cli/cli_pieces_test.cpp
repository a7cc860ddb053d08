// vornctl's own pieces: the progress bar's line, message texts on a
// terminal, the progress texts a window change adds, and the status lines
// and syntax errors of a monitored run, from its samples.
#include <gtest/gtest.h>

#include "cli/progress_bar.h"
#include "cli/run_monitor.h"
#include "cli/terminal_prompter.h"
#include "cli/terminal_window.h"

namespace {

TEST(ProgressBarTest, LineForEachStage) {
  EXPECT_EQ(cli::renderProgressBar(0, 1000, 10), "[>         ]   0%  0.0 kB / 1.0 kB");
  EXPECT_EQ(cli::renderProgressBar(500, 1000, 10), "[=====>    ]  50%  0.5 kB / 1.0 kB");
  EXPECT_EQ(cli::renderProgressBar(1000, 1000, 10), "[==========] 100%  1.0 kB / 1.0 kB");
  // More done than the total (a file that grew) stays full, never beyond.
  EXPECT_EQ(cli::renderProgressBar(2000, 1000, 10), "[==========] 100%  1.0 kB / 1.0 kB");
}

TEST(ProgressBarTest, DrawsNothingWhenNotATerminal) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  cli::ProgressBar bar(out, false);
  bar.update(10, 100);
  bar.update(100, 100);
  bar.finish();
  std::fclose(out);
  EXPECT_EQ(size, 0u);
  std::free(text);
}

TEST(TerminalTextTest, WindowTextsWithoutTheirLineEndBlanks) {
  EXPECT_EQ(cli::terminalText("Cannot open device     "), "Cannot open device");
  EXPECT_EQ(cli::terminalText("\nDone copying files"), "Done copying files");
  EXPECT_EQ(cli::terminalText("Error occured    \nLook for message on device     "),
            "Error occured\nLook for message on device");
  EXPECT_EQ(cli::terminalText("a\n\nb\n\n"), "a\n\nb");
}

TEST(TerminalWindowTest, NewLinesOfAChangingProgressText) {
  const std::string caution = "\nCAUTION!\n\n-DO NOT DISCONNECT USB CABLE\n\n";
  EXPECT_EQ(cli::newLines("", caution + "Copying file 0/2 :a.frq"),
            "CAUTION!\n-DO NOT DISCONNECT USB CABLE\nCopying file 0/2 :a.frq\n");
  EXPECT_EQ(cli::newLines(caution + "Copying file 0/2 :a.frq", caution + "Copying file 1/2 :b.frq"),
            "Copying file 1/2 :b.frq\n");
  EXPECT_EQ(cli::newLines("x", " "), "");
}

RunSample runningSample() {
  RunSample sample;
  sample.run = 1;
  sample.flags = 0x60;  // GRS, fast changing frequency
  sample.line = 12;
  sample.totalSeconds = 3725;
  sample.remainingSeconds = 0;
  sample.wallTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1765650725250));
  sample.rows[0].set("1000.000", "50.0");
  sample.rows[5].set("2.000", "");
  return sample;
}

TEST(RunMonitorTest, StatusAsJsonAndAsALine) {
  const RunSample running = runningSample();
  const nlohmann::json j = cli::statusJson(running);
  EXPECT_EQ(j["time"], "2025-12-13T18:32:05.250Z");
  EXPECT_EQ(j["state"], "Running");
  EXPECT_EQ(j["line"], 12);
  EXPECT_EQ(j["grs"], true);
  EXPECT_EQ(j["fastChangingFrequency"], true);
  EXPECT_EQ(j["total"], 3725);
  EXPECT_EQ(j["remaining"], 0);
  EXPECT_EQ(j["rows"]["A"], (nlohmann::json{{"frequency", 1000.0}, {"duty", 50.0}}));
  EXPECT_EQ(j["rows"]["F"], (nlohmann::json{{"frequency", 2.0}}));
  EXPECT_FALSE(j["rows"].contains("B"));
  EXPECT_EQ(cli::statusLine(running),
            "*Running line 12 with fast changing freq   total 1h2m5s  remaining 0h0m0s"
            "   A 1000.000 50.0%   F 2.000");

  RunSample noEstimate = runningSample();
  noEstimate.flags = 0;
  noEstimate.totalSeconds = 0;
  EXPECT_TRUE(cli::statusJson(noEstimate)["total"].is_null());
  EXPECT_TRUE(cli::statusJson(noEstimate)["remaining"].is_null());
  EXPECT_EQ(cli::statusLine(noEstimate).substr(0, 59),
            "Running  line 12   total no estimate  remaining no estimate");

  RunSample paused = runningSample();
  paused.flags = 0x04;
  for (SampleRow& row : paused.rows) row = SampleRow{};
  EXPECT_EQ(cli::statusLine(paused), "Paused");
  EXPECT_EQ(cli::statusJson(paused)["state"], "Paused");
  EXPECT_TRUE(cli::statusJson(paused)["total"].is_null());
}

// Texts of the generator are single-byte: they reach the terminal and JSON
// as UTF-8.
TEST(RunMonitorTest, SyntaxErrorLineForEditors) {
  RunSample error;
  error.flags = 0x03;
  error.line = 3;
  error.note = "unknown word 'gr\xFC\xDF'";
  EXPECT_EQ(cli::syntaxErrorLine("a.frq", error),
            "a.frq:3: syntax error: unknown word 'gr\xC3\xBC\xC3\x9F'");
  const nlohmann::json j = cli::statusJson(error);
  EXPECT_EQ(j["state"], "Syntax error");
  EXPECT_EQ(j["message"], "unknown word 'gr\xC3\xBC\xC3\x9F'");
  EXPECT_NO_THROW(cli::jsonLine(j));
  error.note.clear();
  EXPECT_EQ(cli::syntaxErrorLine("a.frq", error),
            "a.frq:3: syntax error: (the generator's description could not be read)");
}

}  // namespace

namespace {

// A confirmation: --yes answers it without asking; a terminal gets the
// question and "y" or "yes" go on, anything else does not; without a
// terminal it is not confirmed.
TEST(TerminalPrompterTest, Confirmations) {
  struct Case {
    const char* name;
    bool assumeYes;
    bool interactive;
    const char* typed;
    prompts::Answer answer;
    const char* asked;  // what stderr shows
  };
  const Case cases[] = {
      {"--yes", true, true, "", prompts::Answer::Ok, ""},
      {"y", false, true, "y\n", prompts::Answer::Ok, "Caution: Sure?\nGo on? [y/N] "},
      {"YES", false, true, "YES\n", prompts::Answer::Ok, "Caution: Sure?\nGo on? [y/N] "},
      {"return", false, true, "\n", prompts::Answer::Cancel, "Caution: Sure?\nGo on? [y/N] "},
      {"end of input", false, true, "", prompts::Answer::Cancel, "Caution: Sure?\nGo on? [y/N] "},
      {"no terminal", false, false, "y\n", prompts::Answer::Cancel,
       "Caution: Sure?\nNot confirmed: no terminal to ask (give --yes to go on).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string typed = c.typed;
    std::FILE* in = fmemopen(typed.data(), typed.size() + 1, "r");
    char* errText = nullptr;
    std::size_t errSize = 0;
    std::FILE* err = open_memstream(&errText, &errSize);
    cli::TerminalPrompter prompter(c.assumeYes, {}, c.interactive, in, stdout, err);
    EXPECT_EQ(prompter.message("Sure?     ", "Caution", prompts::Icon::Warning,
                               prompts::Buttons::OkCancel),
              c.answer);
    std::fclose(err);
    std::fclose(in);
    EXPECT_EQ(std::string(errText, errSize), c.asked);
    std::free(errText);
  }
}

}  // namespace

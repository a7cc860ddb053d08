// vornctl's own pieces: the progress bar's line and its end before the next
// message, the two outputs with and without JSON, JSON texts of any bytes,
// message texts on a terminal, the progress texts a window change adds, and
// the status lines and syntax errors of a monitored run, from its samples.
#include <gtest/gtest.h>

#include "cli/console.h"
#include "cli/json_output.h"
#include "cli/progress_bar.h"
#include "cli/run_monitor.h"
#include "cli/terminal_prompter.h"
#include "cli/terminal_window.h"

namespace {

// A stream whose text the test reads back.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&text_, &size_)) {}
  ~MemoryStream() {
    std::fclose(file_);
    std::free(text_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  std::FILE* file() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(text_, size_);
  }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

TEST(ProgressBarTest, LineForEachStage) {
  EXPECT_EQ(cli::renderProgressBar(0, 1000, 10), "[>         ]   0%  0.0 kB / 1.0 kB");
  EXPECT_EQ(cli::renderProgressBar(500, 1000, 10), "[=====>    ]  50%  0.5 kB / 1.0 kB");
  EXPECT_EQ(cli::renderProgressBar(1000, 1000, 10), "[==========] 100%  1.0 kB / 1.0 kB");
  // More done than the total (a file that grew) stays full, never beyond.
  EXPECT_EQ(cli::renderProgressBar(2000, 1000, 10), "[==========] 100%  1.0 kB / 1.0 kB");
}

TEST(ProgressBarTest, DrawsNothingWhenNotATerminal) {
  MemoryStream out, err;
  cli::Console console(false, out.file(), err.file());
  cli::ProgressBar bar(console, false);
  bar.update(10, 100);
  bar.update(100, 100);
  bar.finish();
  EXPECT_EQ(out.text() + err.text(), "");
}

// Whatever comes after the bar (an error, a progress text, the result)
// starts on a line of its own; the bar then starts a new line.
TEST(ProgressBarTest, EndsItsLineBeforeTheNextMessage) {
  MemoryStream out, err;
  cli::Console console(false, out.file(), err.file());
  cli::TerminalWindow window(true, console);
  cli::TerminalPrompter prompter(true, {}, false, console);
  const std::string bar = "\r" + cli::renderProgressBar(50, 100, 30) + "\033[K";
  window.showProgress(50, 100);
  prompter.message("Error occured\nInvalid response from device  ", "Error", prompts::Icon::Error,
                   prompts::Buttons::Ok);
  EXPECT_EQ(err.text(), bar + "\nError occured\nInvalid response from device\n");
  window.showProgress(50, 100);
  window.setMessageText("\nCopying file 1/2 :b.frq");
  EXPECT_EQ(err.text(), bar + "\nError occured\nInvalid response from device\n" + bar +
                            "\nCopying file 1/2 :b.frq\n");
  window.showProgress(100, 100);
  prompter.message("Done copying file(s)          ", " Done ", prompts::Icon::Information,
                   prompts::Buttons::Ok);
  EXPECT_EQ(console.finish(0), 0);
  EXPECT_EQ(err.text().substr(err.text().size() - 1), "\n");
  EXPECT_EQ(out.text(), "Done copying file(s)\n");
}

// Messages as JSON lines, the held result only when the command ended well,
// and the error with the exit status last.
TEST(ConsoleTest, OutputsWithAndWithoutJson) {
  struct Case {
    const char* name;
    bool json;
    int status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"plain, done", false, 0, "Autorun deleted ok\n", "Cannot open a.frq\n"},
      {"plain, failed", false, 4, "", "Cannot open a.frq\nAutorun deleted ok\n"},
      {"json, done", true, 0, "{\"result\":\"Autorun deleted ok\"}\n",
       "{\"message\":\"Cannot open a.frq\"}\n"},
      {"json, failed", true, 4, "",
       "{\"message\":\"Cannot open a.frq\"}\n{\"message\":\"Autorun deleted ok\"}\n"
       "{\"error\":\"Cannot open a.frq\",\"exitStatus\":4}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream out, err;
    cli::Console console(c.json, out.file(), err.file());
    console.message("Cannot open a.frq");
    console.result("Autorun deleted ok");
    EXPECT_EQ(console.finish(c.status), c.status);
    EXPECT_EQ(out.text(), c.out);
    EXPECT_EQ(err.text(), c.err);
  }
  // A failure that told nothing says what its status means.
  MemoryStream out, err;
  cli::Console console(true, out.file(), err.file());
  console.finish(6);
  EXPECT_EQ(err.text(), "{\"error\":\"not confirmed\",\"exitStatus\":6}\n");
}

// Strings that are not UTF-8 (a lone byte, a cut sequence, an overlong form,
// a surrogate) are read as Latin-1, keys as well; UTF-8 stays as it is.
TEST(JsonTextTest, AnyBytesGiveJson) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xff", "\xc3\xbf"},
      {"ab\xc3", "ab\xc3\x83"},
      {"\xc0\x80", "\xc3\x80\xc2\x80"},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
      // A text decoded already beside a raw byte: each decoded once.
      {"bad\xff.frq: unknown word '\xc3\xbf'", "bad\xc3\xbf.frq: unknown word '\xc3\xbf'"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    const nlohmann::json j = {{"list", {bytes}}, {bytes, 1}};
    const nlohmann::json back = nlohmann::json::parse(cli::jsonText(j));
    EXPECT_EQ(back["list"][0], text);
    EXPECT_EQ(back[text], 1);
  }
  EXPECT_EQ(cli::jsonText({{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

// Human output's one rule: control characters (C0, DEL, C1 as a byte or as
// UTF-8) and bytes that are not UTF-8 as \xNN; a message keeps its own line
// ends and tabs, a single outside text does not.
TEST(EscapedTextTest, ControlsAndStrayBytesAreWrittenAsEscapes) {
  using cli::Layout;
  const struct {
    std::string text;
    Layout layout;
    std::string shown;
  } cases[] = {
      {"plain text, caf\xc3\xa9 \xe2\x82\xac", Layout::OneLine,
       "plain text, caf\xc3\xa9 \xe2\x82\xac"},
      {"\x1b]0;owned\x07", Layout::OneLine, "\\x1b]0;owned\\x07"},
      {"\x1b[2Jgone", Layout::OneLine, "\\x1b[2Jgone"},
      {"ok\rforged\b\b", Layout::OneLine, "ok\\x0dforged\\x08\\x08"},
      {"a\x7f"
       "b",
       Layout::OneLine,
       "a\\x7f"
       "b"},
      {std::string("nul\0here", 8), Layout::OneLine, "nul\\x00here"},
      // C1 as a lone byte and as UTF-8 (U+009B, a Latin-1 text decoded).
      {"\x9b"
       "31m",
       Layout::OneLine,
       "\\x9b"
       "31m"},
      {"\xc2\x9b"
       "31m",
       Layout::OneLine,
       "\\x9b"
       "31m"},
      {"\xc2\xa0nbsp \xc3\xbf", Layout::OneLine, "\xc2\xa0nbsp \xc3\xbf"},
      // Bytes of another encoding, a cut sequence, an overlong form.
      {"gone\xff.frq", Layout::OneLine, "gone\\xff.frq"},
      {"ab\xc3", Layout::OneLine, "ab\\xc3"},
      {"\xc0\x80", Layout::OneLine, "\\xc0\\x80"},
      {"two\nlines\tand a tab\n", Layout::OneLine, "two\\x0alines\\x09and a tab\\x0a"},
      {"two\nlines\tand a tab\n", Layout::Lines, "two\nlines\tand a tab\n"},
      {"one\r\nline\x1b[K", Layout::Lines, "one\\x0d\nline\\x1b[K"},
      {"back\\slash", Layout::OneLine, "back\\slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(cli::escapedText(c.text, c.layout), c.shown);
  }
}

// What the console writes for people goes through that rule: results,
// messages and questions keep their lines; JSON stays JSON.
TEST(EscapedTextTest, ConsoleEscapesWhatItWrites) {
  MemoryStream out, err;
  cli::Console console(false, out.file(), err.file());
  console.print(std::string("QZ1\x1b[2J\nQZ2"));
  console.message("Cannot open \x1b]0;t\x07.frq\nnext line");
  console.ask(
      "Copy \x9b"
      "a.frq? ");
  EXPECT_EQ(out.text(), "QZ1\\x1b[2J\nQZ2\n");
  EXPECT_EQ(err.text(),
            "Cannot open \\x1b]0;t\\x07.frq\nnext line\nCopy \\x9b"
            "a.frq? ");
  MemoryStream jsonOut, jsonErr;
  cli::Console json(true, jsonOut.file(), jsonErr.file());
  json.message(
      "a\x1b"
      "b");
  EXPECT_EQ(jsonErr.text(), "{\"message\":\"a\\u001bb\"}\n");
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
    MemoryStream out, err;
    cli::Console console(false, out.file(), err.file());
    cli::TerminalPrompter prompter(c.assumeYes, {}, c.interactive, console, in);
    EXPECT_EQ(prompter.message("Sure?     ", "Caution", prompts::Icon::Warning,
                               prompts::Buttons::OkCancel),
              c.answer);
    std::fclose(in);
    EXPECT_EQ(err.text(), c.asked);
    EXPECT_EQ(out.text(), "");
  }
}

}  // namespace

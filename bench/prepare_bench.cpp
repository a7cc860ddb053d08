// Cost of preparing a program text for the generator (comment removal,
// lower-casing and the line index) on a 65535-line, 2 MB program, beside a
// plain copy of the same text in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "program/line_table.h"
#include "program/program_text.h"

namespace {

// 65535 lines, about 2 MB: frequencies and settings, with a comment on one
// line in `every` (half of them whole-line comments, half after a setting).
std::string makeProgram(int every) {
  std::string t;
  t.reserve(2u << 20);
  for (int i = 0; i < 65535; ++i) {
    if (i % every == 0 && i % (2 * every) == 0) {
      t += "# Sweep section " + std::to_string(i) + " of the TEST\n";
    } else if (i % every == 0) {
      t += "Dwell 2   # hold each tone 2 s\n";
    } else {
      t += "Freq " + std::to_string(1000 + i) + ".125   Duty 50.0   ok\n";
    }
  }
  t.pop_back();  // 65535 lines: the last one has no line end
  return t;
}

const std::string& program(int every) {
  static const std::string typical = makeProgram(10);
  static const std::string heavy = makeProgram(2);
  return every == 10 ? typical : heavy;
}

// Argument: one line in this many carries a comment.
void BM_PrepareProgramText(benchmark::State& state) {
  LineTable lines;
  allocateLineTable(lines);
  const std::string& text = program(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PreparedProgram p = prepareProgramText(text.c_str(), text.size(), &lines);
    benchmark::DoNotOptimize(p.buffer.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = lines.lineCount;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PrepareProgramText)->Arg(10)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same text copied into a buffer of the same size, allocated per pass as
// the payload buffer is.
void BM_CopyText(benchmark::State& state) {
  const std::string& text = program(10);
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer(new char[text.size() + 15]);
    std::memcpy(buffer.get() + 9, text.c_str(), text.size() + 1);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

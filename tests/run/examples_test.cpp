// The example programs in examples/ run on the simulated generator as the
// application sends them (comments stripped, lower case): no syntax error,
// and each has time to watch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "program/program_text.h"
#include "sim/program_run.h"

namespace {

TEST(Examples, RunWithoutSyntaxErrors) {
  const std::filesystem::path folder = std::filesystem::path(VORN_SOURCE_DIR) / "examples";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".frq") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++count;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::vector<char> stripped(source.size() + 1);
    const unsigned length = stripComments(source.c_str(), stripped.data(), source.size());
    lowerCaseText(stripped.data());
    const std::vector<uint8_t> payload(stripped.begin(), stripped.begin() + length + 1);
    const vornsim::Program program = vornsim::parseProgram(payload);
    EXPECT_EQ(program.errorLine, 0) << program.errorText;
    EXPECT_GE(program.totalSeconds, 10.0);
  }
  EXPECT_GE(count, 3);
}

}  // namespace

// A running generator and the application's end of its line, with the
// exchanges the generator tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pty_client.h"
#include "sim/generator.h"

namespace simtest {

class GeneratorTest : public ::testing::Test {
 protected:
  explicit GeneratorTest(vornsim::Config config = fastConfig())
      : fixture(std::move(config)), line(fixture.sim().linkPath()) {}
  static vornsim::Config fastConfig() {
    vornsim::Config c;
    c.timeScale = 20.0;
    return c;
  }
  vornsim::Generator& sim() { return fixture.sim(); }
  // Sends and reads exactly `expect` bytes of reply (fewer when it times out).
  Bytes exchange(const Bytes& out, size_t expect, int timeoutMs = 1000) {
    line.write(out);
    return line.read(expect, timeoutMs);
  }
  void sendProgram(const std::string& program) {
    Bytes body = simtest::text(program);
    ASSERT_EQ(exchange({0x08}, 1), Bytes{0x4C});
    ASSERT_EQ(exchange(simtest::frame(0x0D, body, simtest::crc16(body)), 1), Bytes{0x4B});
  }
  Bytes poll(size_t size = 92) { return exchange({0x01}, size); }

  SimFixture fixture;
  PtyClient line;
};

}  // namespace simtest

/*
 * Tests ofLog by capturing standard output while each table entry logs under its own threshold.
 * The entries pair that threshold with a callable and the exact text expected, covering known
 * levels, levels outside the prefix table, formats and a null format. The threshold is a global,
 * so the table test puts back the value it found.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ofUtils.h"

namespace {

struct LogCase {
  int threshold;
  std::function<void()> log;
  const char* expected;
};

std::string captured(const std::function<void()>& log) {
  testing::internal::CaptureStdout();
  log();
  return testing::internal::GetCapturedStdout();
}

// Reads the global as it stands, so it relies on no earlier test leaving another threshold behind.
TEST(Log, ThresholdStartsAtWarning) { EXPECT_EQ(currentLogLevel, OF_WARNING); }

TEST(Log, PrintsLevelsFromTheThresholdUpWithTheirPrefixAndANewline) {
  // Level 7 passes threshold 2 but has no prefix, giving only "x 5"; level -1 is dropped at
  // threshold 0 and printed at -3.
  const LogCase cases[] = {
      {2, [] { ofLog(OF_VERBOSE, "x %d", 5); }, ""},
      {2, [] { ofLog(OF_NOTICE, "x %d", 5); }, ""},
      {2, [] { ofLog(OF_WARNING, "x %d", 5); }, "OF_WARNING: x 5\n"},
      {2, [] { ofLog(OF_ERROR, "%s and %s", "this", "that"); }, "OF_ERROR: this and that\n"},
      {2, [] { ofLog(OF_FATAL_ERROR, "need size %u", 2048u); }, "OF_FATAL_ERROR: need size 2048\n"},
      {2, [] { ofLog(7, "x %d", 5); }, "x 5\n"},
      {2, [] { ofLog(OF_WARNING, "ends with a newline\n"); }, "OF_WARNING: ends with a newline\n\n"},
      {2, [] { ofLog(OF_WARNING, "%5.2f|%-3s|%%", 3.14159, "a"); }, "OF_WARNING:  3.14|a  |%\n"},
      {2, [] { ofLog(OF_ERROR, nullptr); }, "OF_ERROR: \n"},
      {0, [] { ofLog(OF_VERBOSE, "v"); }, "OF_VERBOSE: v\n"},
      {0, [] { ofLog(OF_NOTICE, "n"); }, "OF_NOTICE: n\n"},
      {0, [] { ofLog(-1, "below"); }, ""},
      {-3, [] { ofLog(-1, "negative"); }, "negative\n"},
      {5, [] { ofLog(OF_FATAL_ERROR, "fatal"); }, ""},
      {5, [] { ofLog(5, "five"); }, "five\n"},
  };
  const int initial = currentLogLevel;
  for (const LogCase& c : cases) {
    currentLogLevel = c.threshold;
    EXPECT_EQ(captured(c.log), c.expected) << "threshold " << c.threshold << ", expected \"" << c.expected << '"';
  }
  currentLogLevel = initial;
}

}  // namespace

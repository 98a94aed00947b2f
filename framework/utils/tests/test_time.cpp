/*
 * Checks the elapsed-time functions of ofUtils against std::chrono::steady_clock. One test resets
 * the counter, sleeps, and brackets the reset and the reads with clock samples, so scheduling
 * delays widen the accepted range instead of failing it. The other checks that the float seconds
 * are the millisecond count divided by 1000. Both start with a reset, as the counter is shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ofUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts microseconds first and then divides, dropping the fraction: 1999 us gives 1.
long long millisBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() / 1000;
}

// The counter is reset somewhere between resetStart and resetEnd and read between
// readStart and readEnd, so it must lie within those intervals (1 ms for rounding).
TEST(ElapsedTime, CountsMillisecondsFromTheLastReset) {
  for (int sleepMillis : {0, 40, 250}) {
    const Clock::time_point resetStart = Clock::now();
    ofResetElapsedTimeCounter();
    const Clock::time_point resetEnd = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMillis));
    const Clock::time_point readStart = Clock::now();
    // The order of the four reads matters: the seconds and 64-bit values are taken between two
    // plain reads, which then bound them from below and above.
    const int millis = ofGetElapsedTimeMillis();
    const float seconds = ofGetElapsedTimef();
    const int64_t millis64 = ofGetElapsedTimeMillis64();
    const int millisAfter = ofGetElapsedTimeMillis();
    const Clock::time_point readEnd = Clock::now();

    SCOPED_TRACE(sleepMillis);
    EXPECT_GE(millis, millisBetween(resetEnd, readStart) - 1);
    EXPECT_LE(millisAfter, millisBetween(resetStart, readEnd) + 1);
    EXPECT_GE(seconds, millis / 1000.0f);
    EXPECT_LE(seconds, millisAfter / 1000.0f);
    EXPECT_GE(millis, sleepMillis);
    EXPECT_GE(millis64, millis);
    EXPECT_LE(millis64, millisAfter);
  }
}

TEST(ElapsedTime, SecondsHaveMillisecondResolution) {
  ofResetElapsedTimeCounter();
  // Lets the counter leave zero, so a seconds value stuck at 0 cannot pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  for (int i = 0; i < 50; ++i) {
    const int before = ofGetElapsedTimeMillis();
    const float seconds = ofGetElapsedTimef();
    const int after = ofGetElapsedTimeMillis();
    // The counter ticked between the two reads, so it is unknown which value the seconds came
    // from; try again.
    if (before != after) continue;
    EXPECT_FLOAT_EQ(seconds, static_cast<float>(before) / 1000.0f);
    return;
  }
  FAIL() << "the millisecond counter never held still across one call";
}

}  // namespace

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "ofMath.h"

namespace {

TEST(NextPow2, IsTheSmallestPowerOfTwoNotBelowTheArgument) {
  const struct {
    int argument;
    int power;
  } cases[] = {{0, 1},       {1, 1},         {2, 2},           {3, 4},          {640, 1024},
               {480, 512},   {-1, 1},        {INT_MIN, 1},     {1023, 1024},    {1024, 1024},
               {1025, 2048}, {1 << 30, 1 << 30}, {(1 << 29) + 1, 1 << 30}, {(1 << 30) + 1, 1 << 30}, {INT_MAX, 1 << 30}};
  for (const auto& c : cases) EXPECT_EQ(ofNextPow2(c.argument), c.power) << c.argument;
}

// The seed is seconds ^ microseconds ^ pid at the moment of the call: search the
// few microseconds around it for a seed that reproduces the generator's output.
TEST(SeedRandom, SeedsFromTimeOfDayAndProcessId) {
  timeval before, after;
  gettimeofday(&before, nullptr);
  ofSeedRandom();
  gettimeofday(&after, nullptr);
  const int first = rand(), second = rand();

  bool reproduced = false;
  const long long from = before.tv_sec * 1000000LL + before.tv_usec;
  const long long to = after.tv_sec * 1000000LL + after.tv_usec;
  for (long long t = from; t <= to && !reproduced; ++t) {
    srand(static_cast<unsigned>((t / 1000000) ^ (t % 1000000) ^ getpid()));
    const int candidate = rand();
    reproduced = candidate == first && rand() == second;
  }
  EXPECT_TRUE(reproduced) << "no seed between " << from << " and " << to << " us gives " << first;
}

}  // namespace

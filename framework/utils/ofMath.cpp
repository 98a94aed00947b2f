/*
 * Seeds rand() and rounds sizes up to powers of two.
 */
#include "ofMath.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

void ofSeedRandom() {
  timeval now;
  gettimeofday(&now, nullptr);
  srand(static_cast<unsigned>(now.tv_sec ^ now.tv_usec ^ getpid()));
}

int ofNextPow2(int a) {
  const int largest = 1 << 30;
  // Without this cap, doubling past 2^30 would overflow int.
  if (a > largest) return largest;
  int pow2 = 1;
  while (pow2 < a) pow2 *= 2;
  return pow2;
}

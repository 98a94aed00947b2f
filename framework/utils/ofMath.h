#pragma once

// Seeds the C library's rand() from the time of day and the process id.
void ofSeedRandom();

// Smallest power of two >= a (1 for a <= 1). Arguments above 2^30 give 2^30,
// the largest power of two an int holds.
int ofNextPow2(int a);

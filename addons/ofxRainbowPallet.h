#pragma once

// The 256-entry rainbow palette of the depth view: violet near the sensor,
// through blue, cyan and green, to yellow and red far away.
// Entries 0 and 255 are never written and stay black.

extern unsigned char PalletIntsR[256];
extern unsigned char PalletIntsG[256];
extern unsigned char PalletIntsB[256];

// Fills entries 1 to 254. Running it again writes the same values.
void CreateRainbowPallet();

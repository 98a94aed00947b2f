// The rainbow palette against its full list of entries.
#include "expected_pallet.h"
#include "ofxRainbowPallet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void expectWholePallet() {
    for (int i = 0; i < 256; ++i) {
        const sensortest::PalletColor want = sensortest::expectedPallet(i);
        EXPECT_EQ(PalletIntsR[i], want.r) << "red of entry " << i;
        EXPECT_EQ(PalletIntsG[i], want.g) << "green of entry " << i;
        EXPECT_EQ(PalletIntsB[i], want.b) << "blue of entry " << i;
    }
}

TEST(RainbowPallet, EveryEntryMatchesTheList) {
    CreateRainbowPallet();
    expectWholePallet();
}

TEST(RainbowPallet, ARunOverAFilledPalletWritesTheSameValuesAndLeavesTheEndsAlone) {
    CreateRainbowPallet();
    // The end entries are set by hand because the function leaves them alone, while the full list
    // expects black there.
    PalletIntsR[0] = PalletIntsG[0] = PalletIntsB[0] = 0;
    PalletIntsR[255] = PalletIntsG[255] = PalletIntsB[255] = 0;
    // One inner entry is spoiled so that the second run has to write it again; a run that skipped
    // a filled palette would fail.
    PalletIntsG[100] = 17;
    CreateRainbowPallet();
    expectWholePallet();

    PalletIntsR[0] = 9;
    PalletIntsB[255] = 9;
    CreateRainbowPallet();
    EXPECT_EQ(PalletIntsR[0], 9) << "entry 0 is never written";
    EXPECT_EQ(PalletIntsB[255], 9) << "entry 255 is never written";
    // The palette is shared by all tests in the process, so the ends are put back to black.
    PalletIntsR[0] = 0;
    PalletIntsB[255] = 0;
}

}  // namespace

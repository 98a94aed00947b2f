/*
 * Gives the expected colour of any palette index from literal tables, without computing a ramp, so
 * a comparison does not repeat the arithmetic of the code that fills the palette. The index picks
 * one of five ranges, and the range's table supplies the one channel that varies.
 */
#pragma once

// The rainbow palette as the depth view defines it: the varying channel of
// entries 1 to 254 by range, the other two channels fixed per range, and
// entries 0 and 255 black.

namespace sensortest {

// The returns below fill this by position, so the order red, green, blue matters.
struct PalletColor {
    int r, g, b;
};

inline PalletColor expectedPallet(int i) {
    static const int red1[] = {125, 120, 116, 111, 107, 103, 98, 94, 90, 85, 81, 77, 72, 68, 63,
                               59, 55, 50, 46, 42, 37, 33, 29, 24, 20, 16, 11, 7, 2};
    static const int green30[] = {2, 6, 11, 15, 20, 24, 29, 33, 38, 42, 47, 51, 56, 60, 65, 69, 74, 78, 83,
                                  87, 92, 96, 101, 106, 110, 115, 119, 124, 128, 133, 137, 142, 146, 151, 155,
                                  160, 164, 169, 173, 178, 182, 187, 191, 196, 200, 205, 209, 214, 219, 223,
                                  228, 232, 237, 241, 246, 250, 255};
    static const int blue87[] = {255, 250, 245, 241, 236, 231, 226, 222, 217, 212, 207, 203, 198, 193,
                                 189, 184, 179, 174, 170, 165, 160, 156, 151, 146, 141, 137, 132, 127,
                                 123, 118, 113, 108, 104, 99, 94, 89, 85, 80, 75, 71, 66, 61, 56, 52,
                                 47, 42, 38, 33, 28, 23, 19, 14, 9, 5, 0};
    static const int red142[] = {0, 3, 8, 12, 17, 21, 26, 30, 35, 39, 44, 48, 53, 57, 62, 66, 71, 75, 79,
                                 84, 88, 93, 97, 102, 106, 111, 115, 120, 124, 129, 133, 138, 142, 146, 151,
                                 155, 160, 164, 169, 173, 178, 182, 187, 191, 196, 200, 205, 209, 214, 218,
                                 222, 227, 231, 236, 240, 245, 249, 254};
    static const int green200[] = {252, 248, 243, 239, 234, 229, 225, 220, 216, 211, 207, 202, 197, 193,
                                   188, 184, 179, 175, 170, 165, 161, 156, 152, 147, 143, 138, 133, 129,
                                   124, 120, 115, 111, 106, 101, 97, 92, 88, 83, 79, 74, 70, 65, 60, 56,
                                   51, 47, 42, 38, 33, 28, 24, 19, 15, 10, 6};
    // Each length must equal last minus first plus one, such as 86 - 30 + 1 = 57. A dropped or
    // doubled number stops the build instead of shifting entries or reading past a table; a
    // mistyped value is not caught.
    static_assert(sizeof(red1) / sizeof(int) == 29, "entries 1 to 29");
    static_assert(sizeof(green30) / sizeof(int) == 57, "entries 30 to 86");
    static_assert(sizeof(blue87) / sizeof(int) == 55, "entries 87 to 141");
    static_assert(sizeof(red142) / sizeof(int) == 58, "entries 142 to 199");
    static_assert(sizeof(green200) / sizeof(int) == 55, "entries 200 to 254");

    // Indexes outside the palette, such as -1 or 300, give black too, so no table is read out of
    // range.
    if (i <= 0 || i >= 255) return {0, 0, 0};
    // The tests run in ascending order, so each needs only its upper bound. Index 29 reads
    // red1[28] and gives (2, 0, 255); index 30 reads green30[0] and gives (0, 2, 255).
    if (i <= 29) return {red1[i - 1], 0, 255};
    if (i <= 86) return {0, green30[i - 30], 255};
    // Neighbouring ranges can meet in the same colour: 86 and 87 are both (0, 255, 255), and 141
    // and 142 are both (0, 255, 0).
    if (i <= 141) return {0, 255, blue87[i - 87]};
    if (i <= 199) return {red142[i - 142], 255, 0};
    // Only 200 to 254 get here: 200 gives (255, 252, 0) and 254 gives (255, 6, 0).
    return {255, green200[i - 200], 0};
}

}  // namespace sensortest

#include "ofxRainbowPallet.h"

unsigned char PalletIntsR[256];
unsigned char PalletIntsG[256];
unsigned char PalletIntsB[256];

namespace {

// One channel on a straight line in the entry number, evaluated in double
// precision step by step (product first, then the constant) and truncated
// toward zero. The order of these steps decides a few entries (e.g. 233).
unsigned char onLine(double slope, double constant, int i) {
    const double product = static_cast<double>(i) * slope;
    const double value = product + constant;
    return static_cast<unsigned char>(static_cast<int>(value));
}

unsigned char fallingFrom(double constant, double slope, int i) {
    const double product = static_cast<double>(i) * slope;
    const double value = constant - product;
    return static_cast<unsigned char>(static_cast<int>(value));
}

void setEntry(int i, unsigned char r, unsigned char g, unsigned char b) {
    PalletIntsR[i] = r;
    PalletIntsG[i] = g;
    PalletIntsB[i] = b;
}

}  // namespace

void CreateRainbowPallet() {
    for (int i = 1; i <= 254; ++i) {
        if (i <= 29) {
            setEntry(i, fallingFrom(129.36, 4.36, i), 0, 255);
        } else if (i <= 86) {
            setEntry(i, 0, onLine(4.52, -133.54, i), 255);
        } else if (i <= 141) {
            setEntry(i, 0, 255, fallingFrom(665.83, 4.72, i));
        } else if (i <= 199) {
            setEntry(i, onLine(4.47, -635.26, i), 255, 0);
        } else {
            setEntry(i, 255, fallingFrom(1166.81, 4.57, i), 0);
        }
    }
}

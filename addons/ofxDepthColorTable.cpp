#include "ofxDepthColorTable.h"

#include <cstring>

#include "ofxRainbowPallet.h"

namespace {

constexpr int kDepthValues = 65536;

const ofxDepthRGBA kTensDigitColors[10] = {
    {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
    {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {127, 0, 255, 255},
    {255, 0, 127, 255}, {127, 255, 0, 255},
};

ofxDepthRGBA palletEntry(int index) {
    return {PalletIntsR[index], PalletIntsG[index], PalletIntsB[index], 255};
}

// Alpha from the ones digit: q in single precision, the rest in double.
unsigned char onesDigitAlpha(unsigned short depth) {
    const float q = static_cast<float>(depth % 10) / 20.0f;
    return static_cast<unsigned char>(static_cast<int>(255.0 * (0.5 + static_cast<double>(q))));
}

// Palette index of a depth scaled so that maxDepth spans the palette; both
// divisions in single precision, the quotient truncated as an unsigned 16-bit value.
int scaledPalletIndex(unsigned short depth, float maxDepth) {
    const float quotient = maxDepth > 0 ? static_cast<float>(depth) / (maxDepth / 256.0f) : 256.0f;
    return quotient < 256.0f ? static_cast<unsigned short>(quotient) : 255;
}

}  // namespace

ofxDepthRGBA ofxDepthColorOf(unsigned short depth, int coloringMode, float maxDepth) {
    ofxDepthRGBA color = {0, 0, 0, 255};
    switch (coloringMode) {
        case 0:
            color = kTensDigitColors[(depth / 10) % 10];
            color.a = onesDigitAlpha(depth);
            break;
        case 1:
            color = kTensDigitColors[(depth / 10) % 10];
            break;
        case 2:
            color = palletEntry(scaledPalletIndex(depth, maxDepth));
            break;
        case 3:
            color = palletEntry(depth % 256);
            break;
        default:
            break;
    }
    if (depth == 0) color.a = 0;
    return color;
}

void ofxDepthColorTable::build(int coloringMode, float maxDepth) {
    colors.resize(kDepthValues);
    onOffAlpha = true;
    for (int d = 0; d < kDepthValues; ++d) {
        colors[d] = ofxDepthColorOf(static_cast<unsigned short>(d), coloringMode, maxDepth);
        onOffAlpha = onOffAlpha && (colors[d].a == 0 || colors[d].a == 255);
    }
    builtMode = coloringMode;
    builtMaxDepth = maxDepth;
}

bool ofxDepthColorTable::isBuiltFor(int coloringMode, float maxDepth) const {
    return !colors.empty() && builtMode == coloringMode && builtMaxDepth == maxDepth;
}

// Four lookups before their four stores: the output may alias the table as
// far as the compiler knows, so stores between lookups would order them.
void ofxDepthColorTable::colorize(const unsigned short* depth, int count, unsigned char* rgba) const {
    const ofxDepthRGBA* table = colors.data();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const ofxDepthRGBA a = table[depth[i]], b = table[depth[i + 1]], c = table[depth[i + 2]],
                           d = table[depth[i + 3]];
        std::memcpy(rgba + 4 * i, &a, 4);
        std::memcpy(rgba + 4 * i + 4, &b, 4);
        std::memcpy(rgba + 4 * i + 8, &c, 4);
        std::memcpy(rgba + 4 * i + 12, &d, 4);
    }
    for (; i < count; ++i) std::memcpy(rgba + 4 * i, &table[depth[i]], 4);
}

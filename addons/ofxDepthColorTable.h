#pragma once

#include <vector>

// One RGBA pixel of the depth view, in buffer order.
struct ofxDepthRGBA {
    unsigned char r, g, b, a;
};

// The colour of one depth value (millimetres, 0 = no reading) in a colouring mode:
// 0 tens digit with ones-digit alpha, 1 tens digit, 2 rainbow palette scaled by
// maxDepth, 3 palette by the low 8 bits, anything else black. A depth of 0 has alpha 0.
// In mode 2 a depth at or beyond maxDepth, and every depth when maxDepth is not
// positive, takes the last palette entry (black) instead of reading past the palette.
ofxDepthRGBA ofxDepthColorOf(unsigned short depth, int coloringMode, float maxDepth);

// Every depth value's colour for one mode and largest depth, computed once, so that
// colouring a frame is a single lookup per pixel with no arithmetic.
class ofxDepthColorTable {
public:
    // Fills the table; allocates its 65536 entries on the first call only.
    void build(int coloringMode, float maxDepth);
    bool isBuiltFor(int coloringMode, float maxDepth) const;
    // Every alpha in the table is 0 or 255 (all modes but 0).
    bool hasOnOffAlpha() const { return onOffAlpha; }
    // Writes count RGBA pixels for count depth values. The table must be built.
    void colorize(const unsigned short* depth, int count, unsigned char* rgba) const;

private:
    std::vector<ofxDepthRGBA> colors;
    int builtMode = 0;
    float builtMaxDepth = 0;
    bool onOffAlpha = true;
};

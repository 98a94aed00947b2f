#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace hp {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

// How GoogleTest shows a pixel in a failure message: "(r, g, b, a)".
void PrintTo(const Pixel& p, std::ostream* out);

// A block of pixels, row 0 at the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the back buffer of the current GL context; x and y count from the
// top-left corner of a drawing area windowHeight pixels high.
PixelImage readBackBuffer(int x, int y, int width, int height, int windowHeight);
Pixel readBackPixel(int x, int y, int windowHeight);

// Reads what the X server shows in the window of the current GL context
// (after a buffer swap), top-left origin, alpha 255.
PixelImage readShownPixels(int x, int y, int width, int height);

// Number of pixels of image equal to colour, and of pixels where a and b differ
// (images of one size).
int countPixels(const PixelImage& image, const Pixel& colour);
int countDifferences(const PixelImage& a, const PixelImage& b);

// Bounding box of the pixels equal to colour; all -1 when there is none.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
};
Box boundingBox(const PixelImage& image, const Pixel& colour);

// Writes the image as a binary PPM, for looking at a failing case.
bool writePpm(const PixelImage& image, const std::string& path);

} // namespace hp

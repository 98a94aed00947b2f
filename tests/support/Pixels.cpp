/*
 * Copies rectangles of the current GL window into a PixelImage with row 0 at the top, then counts,
 * compares, locates or saves the pixels. One reader takes the back buffer, so it belongs before a
 * buffer swap; the other asks the X server what the window shows. The remaining functions work on
 * the copy alone and need neither GL nor X.
 */
#include "Pixels.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

namespace hp {

void PrintTo(const Pixel& p, std::ostream* out) {
    *out << "(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a} << ")";
}

PixelImage readBackBuffer(int x, int y, int width, int height, int windowHeight) {
    PixelImage image;
    image.width = width;
    image.height = height;
    std::vector<Pixel> bottomUp(static_cast<size_t>(width) * height);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so the rectangle starts at its lowest row: y 500 and height
    // 100 in a window 768 high give 168.
    glReadPixels(x, windowHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    for (int row = 0; row < height; row++) {
        // Reverses the row order: with height 3, row 0 is taken from row 2 of the GL data.
        std::copy_n(bottomUp.begin() + static_cast<long>(height - 1 - row) * width, width,
                    image.pixels.begin() + static_cast<long>(row) * width);
    }
    return image;
}

Pixel readBackPixel(int x, int y, int windowHeight) {
    return readBackBuffer(x, y, 1, 1, windowHeight).pixels[0];
}

PixelImage readShownPixels(int x, int y, int width, int height) {
    PixelImage image;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        // Failure gives an image of width 0 without pixels, so check the width before calling
        // at().
        return image;
    }
    glFinish();
    // Waits until the server has handled the requests queued on this connection, so that the image
    // includes them.
    XSync(display, False);
    XImage* shown = XGetImage(display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (shown == nullptr) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; row++) {
        for (int col = 0; col < width; col++) {
            const unsigned long value = XGetPixel(shown, col, row);
            Pixel& p = image.pixels[static_cast<size_t>(row) * width + col];
            // Expects red, green and blue in bits 16-23, 8-15 and 0-7; the visual's colour masks
            // are not consulted.
            p.r = static_cast<uint8_t>((value >> 16) & 0xff);
            p.g = static_cast<uint8_t>((value >> 8) & 0xff);
            p.b = static_cast<uint8_t>(value & 0xff);
            p.a = 255;
        }
    }
    XDestroyImage(shown);
    return image;
}

int countPixels(const PixelImage& image, const Pixel& colour) {
    return static_cast<int>(std::count(image.pixels.begin(), image.pixels.end(), colour));
}

int countDifferences(const PixelImage& a, const PixelImage& b) {
    if (a.width != b.width || a.height != b.height) {
        // Keeps a size mismatch apart from 0, which means identical images.
        return -1;
    }
    int differences = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) {
        differences += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return differences;
}

Box boundingBox(const PixelImage& image, const Pixel& colour) {
    Box box;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            if (image.at(x, y) != colour) {
                continue;
            }
            // The first match replaces the -1 corners, which would otherwise win every minimum.
            // Matches at (5, 2) and then (3, 4) give left 3, top 2, right 5, bottom 4.
            if (box.left < 0) {
                box = {x, y, x, y};
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

bool writePpm(const PixelImage& image, const std::string& path) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (const Pixel& p : image.pixels) {
        const unsigned char rgb[3] = {p.r, p.g, p.b};
        fwrite(rgb, 1, 3, file);
    }
    return fclose(file) == 0;
}

} // namespace hp

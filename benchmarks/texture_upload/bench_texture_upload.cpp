// Measures, in one run and on one GL context, what a frame costs the two
// stream textures: ofTexture::loadData of a 640x480 RGBA, RGB and BGRA buffer
// into rectangle storage and into power-of-two 2D storage (which regenerates
// its mipmaps on every upload), the camera's RGB to RGBA conversion, and
// drawing the quads: 640x480 blended, nearest, in each texture mode and with
// an alpha test, and the camera's 400x300. Each figure is set
// beside the bare glTexSubImage2D (or quad) on a plain rectangle texture,
// batch by batch, and printed in milliseconds per call with the ratio.
#include "GlutTestWindow.h"
#include "ofGraphics.h"
#include "ofTexture.h"
#include "ofxImageGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Each field is a median of its own, so ratio need not equal workMs divided by bareMs.
struct SideBySide {
    double workMs, bareMs, ratio;
};

// Takes the vector by value because sorting would otherwise reorder the caller's samples. The list
// must not be empty. Fifteen samples give index 7, the middle one; an even count gives the upper
// of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double batchMs(const std::function<void()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        work();
    }
    // GL may queue commands and return early. Waiting here charges the queued work to the batch
    // that issued it, and keeps it from spilling into the next one. The cost of the wait is spread
    // over the calls.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Alternates batches of work and bare, so a slow change in clock speed or load touches both sides
// of a pair about equally.
SideBySide measureAgainst(const std::function<void()>& work, const std::function<void()>& bare) {
    const int calls = 20;
    // One batch of each runs with its time thrown away, which keeps first-use costs out of the
    // samples.
    batchMs(work, calls);
    batchMs(bare, calls);
    std::vector<double> workTimes, bareTimes, ratios;
    for (int b = 0; b < 15; ++b) {
        workTimes.push_back(batchMs(work, calls));
        bareTimes.push_back(batchMs(bare, calls));
        // The ratio is taken within the pair, before any median, so a disturbance that slowed both
        // batches largely cancels out.
        ratios.push_back(workTimes.back() / bareTimes.back());
    }
    return {median(workTimes), median(bareTimes), median(ratios)};
}

void print(const char* name, const SideBySide& m) {
    std::printf("%-40s %10.4f %10.4f %8.2fx\n", name, m.workMs, m.bareMs, m.ratio);
}

}  // namespace

int main() {
    if (!hp::displayAvailable()) {
        std::printf("bench_texture_upload needs an X display (DISPLAY)\n");
        return 1;
    }
    hp::openGlutTestWindow(1024, 768);
    hp::usePixelProjection(1024, 768);

    std::vector<unsigned char> rgba(kWidth * kHeight * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // A row is 2560 bytes, ten times the 256-byte period of i * 7, so that term alone would
        // make all rows identical. The i / 4093 term shifts the pattern as the buffer goes on.
        rgba[i] = static_cast<unsigned char>(i * 7 + i / 4093);
    }

    GLuint bare = 0;
    glGenTextures(1, &bare);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, bare);
    // The null pointer reserves storage without filling it, so bareUpload later times the transfer
    // and not an allocation.
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    const auto bareUpload = [&] {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, bare);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    };
    // Rectangle textures are addressed in texels, not 0 to 1, hence corners such as (640, 480).
    // The texture stays bound afterwards.
    const auto bareDrawOf = [&](GLuint texture) {
        glEnable(GL_TEXTURE_RECTANGLE_ARB);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(kWidth, 0);
        glVertex2f(kWidth, 0);
        glTexCoord2f(kWidth, kHeight);
        glVertex2f(kWidth, kHeight);
        glTexCoord2f(0, kHeight);
        glVertex2f(0, kHeight);
        glEnd();
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
    };
    const auto bareDraw = [&] { bareDrawOf(bare); };

    ofTexture rectangle;
    rectangle.allocate(kWidth, kHeight, GL_RGBA, true);
    ofTexture powerOfTwo;
    powerOfTwo.allocate(kWidth, kHeight, GL_RGBA, false);

    std::printf("640x480 texture work per frame against the bare GL call on a plain rectangle texture\n");
    std::printf("%-40s %10s %10s %9s\n", "", "ms/call", "bare ms", "ratio");
    print("loadData RGBA, rectangle storage",
          measureAgainst([&] { rectangle.loadData(rgba.data(), kWidth, kHeight, GL_RGBA); }, bareUpload));
    // Reads the first 921,600 of the buffer's 1,228,800 bytes as RGB. The colours come out
    // different, but the amount of data is right for the format.
    print("loadData RGB, rectangle storage",
          measureAgainst([&] { rectangle.loadData(rgba.data(), kWidth, kHeight, GL_RGB); }, bareUpload));
    print("loadData RGBA, 1024x512 2D with mipmaps",
          measureAgainst([&] { powerOfTwo.loadData(rgba.data(), kWidth, kHeight, GL_RGBA); }, bareUpload));
    std::vector<unsigned char> rgb(kWidth * kHeight * 3);
    // The cast gives the iterator arithmetic a signed offset.
    std::copy(rgba.begin(), rgba.begin() + static_cast<long>(rgb.size()), rgb.begin());
    std::vector<unsigned char> converted(kWidth * kHeight * 4);
    const auto toRgba = [&] { ofxRgbToRgba(rgb.data(), kWidth * kHeight, converted.data()); };
    print("RGB converted to RGBA, loadData RGBA",
          measureAgainst([&] { toRgba(); rectangle.loadData(converted.data(), kWidth, kHeight, GL_RGBA); }, bareUpload));
    // This is compared with the bare upload too, so its ratio tells how the conversion weighs
    // against sending the frame.
    print("RGB converted to RGBA alone", measureAgainst(toRgba, bareUpload));
    // Relies on the two measurements above having run toRgba, which is what fills converted.
    print("loadData BGRA, rectangle storage",
          measureAgainst([&] { rectangle.loadData(converted.data(), kWidth, kHeight, GL_BGRA); }, bareUpload));
    ofTexture rgbStorage;
    rgbStorage.allocate(kWidth, kHeight, GL_RGB, true);
    print("loadData RGB, RGB rectangle storage",
          measureAgainst([&] { rgbStorage.loadData(rgb.data(), kWidth, kHeight, GL_RGB); }, bareUpload));
    // Puts the RGBA pattern back after the BGRA uploads, so the draws below sample its varied
    // alpha values.
    rectangle.loadData(rgba.data(), kWidth, kHeight, GL_RGBA);
    print("draw 640x480, rectangle (RGBA, blended)", measureAgainst([&] { rectangle.draw(0, 0); }, bareDraw));
    // The measurement above ends with bareDraw, which leaves bare bound. Filters belong to the
    // bound texture object, so without this bind the nearest filter would land on the bare
    // texture.
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, rectangle.textureId);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    print("draw 640x480, rectangle, nearest", measureAgainst([&] { rectangle.draw(0, 0); }, bareDraw));
    // Builds a draw with the given texture mode and blending. env and blend are captured by value
    // because they are parameters that are gone once quad returns. The closure ends by restoring
    // GL_MODULATE and switching blending off, or its settings would leak into the bareDraw batch
    // that follows.
    const auto quad = [&](int env, bool blend) {
        return [&, env, blend] {
            if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env);
            bareDrawOf(rectangle.textureId);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_BLEND);
        };
    };
    print("  nearest, unblended, modulate", measureAgainst(quad(GL_MODULATE, false), bareDraw));
    print("  nearest, unblended, replace", measureAgainst(quad(GL_REPLACE, false), bareDraw));
    print("  nearest, blended, replace", measureAgainst(quad(GL_REPLACE, true), bareDraw));
    print("  nearest, blended, modulate", measureAgainst(quad(GL_MODULATE, true), bareDraw));
    // Passes fragments with alpha above 0. The test stays enabled across both measurements, so the
    // bare quad is drawn with it as well.
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
    print("  nearest, alpha test, replace", measureAgainst(quad(GL_REPLACE, false), bareDraw));
    print("  nearest, alpha test, modulate", measureAgainst(quad(GL_MODULATE, false), bareDraw));
    glDisable(GL_ALPHA_TEST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rectangle.loadData(converted.data(), kWidth, kHeight, GL_RGBA);
    rectangle.setAlpha(OF_TEXTURE_ALPHA_OPAQUE);
    // This quad covers at most 120,000 pixels against the bare quad's 307,200, so a ratio below 1
    // does not mean a cheaper pixel.
    print("draw 400x300 of it, opaque RGBA", measureAgainst([&] { rectangle.draw(645, 10, 400, 300); }, bareDraw));
    rectangle.setAlpha(OF_TEXTURE_ALPHA_BLENDED);
    rgbStorage.loadData(rgb.data(), kWidth, kHeight, GL_RGB);
    print("draw 400x300 of RGB storage", measureAgainst([&] { rgbStorage.draw(645, 10, 400, 300); }, bareDraw));
    print("draw 640x480, 2D (RGBA, blended)", measureAgainst([&] { powerOfTwo.draw(0, 0); }, bareDraw));
    glDeleteTextures(1, &bare);
    return 0;
}

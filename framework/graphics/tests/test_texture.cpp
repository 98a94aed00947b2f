// The window header brings GLEW, which must come before any GL header.
#include "runner_window.h"
#include "ofTexture.h"

#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// Checked at compile time, so making the class copyable breaks the build before any test can run.
static_assert(!std::is_copy_constructible_v<ofTexture> && !std::is_copy_assignable_v<ofTexture>,
              "a copied texture would delete its GL name twice");

namespace {

using Frame = hp::PixelImage;

struct Bounds {
    int left, top, right, bottom;  // lit pixels span [left, right) x [top, bottom)
    // EXPECT_EQ compares two Bounds through this operator, and prints them with the stream
    // operator below when they differ.
    bool operator==(const Bounds& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "x " << b.left << ".." << b.right << ", y " << b.top << ".." << b.bottom;
}

// Scans the whole frame and grows the box around each pixel with a nonzero red, green or blue.
// Alpha is ignored, so an opaque black background counts as unlit.
Bounds litBounds(const Frame& frame) {
    // Starts inside out, so the first lit pixel sets all four edges. A frame with nothing lit
    // returns {width, height, 0, 0}, which matches no expected box in these tests.
    Bounds b{frame.width, frame.height, 0, 0};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const hp::Pixel p = frame.at(x, y);
            if (p.r || p.g || p.b) {
                b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
            }
        }
    }
    return b;
}

// Opaque RGBA pixels whose colour encodes their position, rows from the top.
std::vector<unsigned char> patternPixels(int w, int h) {
    // Widening to size_t before multiplying keeps the byte count out of int arithmetic.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            // Red and green wrap at 256, so blue carries the number of wraps. The texel (300, 260)
            // becomes 44, 4 and 64 + 64 + 32 = 160. At 640 by 480 the largest blue is 64 + 128 +
            // 32 = 224, so positions stay distinct. Blue is at least 64 at these sizes, which lets
            // litBounds see every texel, even the one at (0, 0).
            p[2] = static_cast<unsigned char>(64 + (x / 256) * 64 + (y / 256) * 32);
            p[3] = 255;
        }
    }
    return pixels;
}

::testing::AssertionResult drawnAsUploaded(const Frame& frame, const std::vector<unsigned char>& pixels, int w,
                                           int h, int atX, int atY) {
    // Compares all four channels exactly and stops at the first mismatch, so the message names the
    // topmost wrong row. This only works for draws that map one texel to one pixel, with no tint;
    // atX and atY are where the top left texel should land.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            const hp::Pixel drawn = frame.at(atX + x, atY + y);
            if (drawn != hp::Pixel{p[0], p[1], p[2], p[3]}) {
                return ::testing::AssertionFailure()
                       << "texel (" << x << ", " << y << ") drawn as " << int(drawn.r) << "," << int(drawn.g) << ","
                       << int(drawn.b) << "," << int(drawn.a) << " instead of " << int(p[0]) << "," << int(p[1])
                       << "," << int(p[2]) << "," << int(p[3]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Asks GL itself about level 0, so a test can compare what the driver stores with what the texture
// object claims. It leaves nothing bound to the target, so callers that query the texture
// afterwards must bind it again.
GLint levelParameter(const ofTexture& texture, GLenum name) {
    glBindTexture(texture.target, texture.textureId);
    GLint value = 0;
    glGetTexLevelParameteriv(texture.target, 0, name, &value);
    glBindTexture(texture.target, 0);
    return value;
}

std::vector<unsigned char> storedTexels(const ofTexture& texture) {
    // glGetTexImage writes the complete level, not just the part last uploaded, so the buffer is
    // sized from the storage dimensions. They must agree with the real size of level 0, or GL
    // would write past the end.
    std::vector<unsigned char> texels(static_cast<size_t>(texture.textureWidth * texture.textureHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(texture.target, texture.textureId);
    glGetTexImage(texture.target, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(texture.target, 0);
    return texels;
}

// A corner of the drawn quad as GL's feedback mode reports it: window
// position with y counted from the top, window depth, texture coordinates.
struct Corner {
    float x, y, depth, s, t;
};

// Where the current matrices put the point (x, y, z) of the drawing space.
Corner projected(float x, float y, float z, float s, float t) {
    // The matrices are read at the time of the call. Tests call this after drawing, so the
    // comparison also relies on draw putting the modelview matrix back as it found it.
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    // gluProject counts y from the bottom of the window; subtracting from the viewport height
    // turns it round. That is right for a viewport whose lower edge is at 0.
    return {static_cast<float>(wx), static_cast<float>(viewport[3] - wy), static_cast<float>(wz), s, t};
}

// A corner on the screen plane (z = 0), in pixels from the top left.
Corner onScreen(float x, float y, float s, float t) {
    return projected(x, y, 0, s, t);
}

// Runs the draw in GL's feedback mode, where primitives are written to a buffer as transformed
// vertices instead of being rasterised. This gives exact positions and texture coordinates that
// could not be recovered from pixels. The result holds each distinct corner once, in the order
// reported.
std::vector<Corner> drawnCorners(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(4096);
    // GL requires the buffer to be set before feedback mode is entered. One quad takes a token, a
    // count and 4 * 11 floats, 46 in all, so 4096 leaves ample room.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer overflowed. In that case the loop below does not run and the corner list is empty.
    const int used = glRenderMode(GL_RENDER);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<Corner> corners;
    // GL_3D_COLOR_TEXTURE reports x, y, z, then four colour values, then four texture coordinates.
    // That puts s at offset 7 and t at offset 8 from the start of a vertex.
    constexpr int floatsPerVertex = 3 + 4 + 4;
    for (int i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        // Other tokens have other lengths, so the position of the next one would be unknown;
        // parsing stops here with a recorded failure.
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const auto count = static_cast<int>(buffer[i++]);
        for (int v = 0; v < count; ++v, i += floatsPerVertex) {
            const Corner c{buffer[i], viewport[3] - buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8]};
            // A driver may report the quad as one polygon or as two triangles that repeat two
            // corners. Dropping exact repeats gives four corners either way. Exact comparison is
            // enough because a shared corner comes from the same vertex.
            const bool seen = std::any_of(corners.begin(), corners.end(), [&](const Corner& o) {
                return o.x == c.x && o.y == c.y && o.s == c.s && o.t == c.t && o.depth == c.depth;
            });
            if (!seen) {
                corners.push_back(c);
            }
        }
    }
    return corners;
}

::testing::AssertionResult hasCorner(const std::vector<Corner>& corners, Corner expected) {
    for (const Corner& c : corners) {
        // Positions may be off by a hundredth of a pixel, since two separate computations are
        // compared. Texture coordinates get a far tighter limit: one texel of a 1024 wide texture
        // is about 0.001, so an offset of a single texel is still caught.
        if (std::abs(c.x - expected.x) < 1e-2f && std::abs(c.y - expected.y) < 1e-2f &&
            std::abs(c.s - expected.s) < 1e-6f && std::abs(c.t - expected.t) < 1e-6f &&
            std::abs(c.depth - expected.depth) < 1e-4f) {
            return ::testing::AssertionSuccess();
        }
    }
    auto failure = ::testing::AssertionFailure();
    failure << "no corner at (" << expected.x << ", " << expected.y << ") with (s, t) = (" << expected.s << ", "
            << expected.t << ") at depth " << expected.depth << "; drawn:";
    for (const Corner& c : corners) {
        failure << " (" << c.x << ", " << c.y << ", " << c.depth << " | " << c.s << ", " << c.t << ")";
    }
    return failure;
}

// Returns what the action prints to standard output, which is where the texture code's error
// messages are expected. GoogleTest allows one capture at a time, so the action must not start
// another.
std::string capturedLog(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    // Text may still sit in the stdio buffer; flushing moves it into the capture before it is
    // read.
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class Texture : public RunnerWindowTest {
protected:
    // The tests write these framework globals directly, and they outlive the fixture object.
    // TearDown also runs when a failed ASSERT has ended the test early, so the next test still
    // starts from corner mode, unnormalised coordinates and rectangle textures preferred.
    void TearDown() override {
        cornerMode = OF_RECTMODE_CORNER;
        bUsingNormalizedTexCoords = false;
        bUsingArbTex = true;
    }
};

}  // namespace

TEST_F(Texture, AllocationChoosesRectangleOrPowerOfTwoStorage) {
    const struct {
        bool useArb;
        int w, h;
        GLenum target;
        // Storage is what GL holds, the maxima are the coordinates of the far edge. A 2D texture
        // rounds each side up to a power of two, so 100 by 3 becomes 128 by 4. Its maxima are 1
        // until an upload narrows them to the filled part, 100 / 128 and 3 / 4. Rectangle textures
        // count coordinates in texels and need no rounding.
        float storageW, storageH, maxS, maxT, maxSAfterUpload, maxTAfterUpload;
    } cases[] = {
        {true, 640, 480, GL_TEXTURE_RECTANGLE_ARB, 640, 480, 640, 480, 640, 480},
        {false, 640, 480, GL_TEXTURE_2D, 1024, 512, 1, 1, 640.0f / 1024, 480.0f / 512},
        {false, 100, 3, GL_TEXTURE_2D, 128, 4, 1, 1, 100.0f / 128, 3.0f / 4},
        {true, 100, 3, GL_TEXTURE_RECTANGLE_ARB, 100, 3, 100, 3, 100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.useArb ? "rectangle " : "2D ") << c.w << "x" << c.h);
        ofTexture texture;
        texture.allocate(c.w, c.h, GL_RGBA, c.useArb);
        EXPECT_TRUE(texture.bAllocated);
        EXPECT_EQ(texture.target, static_cast<int>(c.target));
        EXPECT_EQ(texture.textureWidth, c.storageW);
        EXPECT_EQ(texture.textureHeight, c.storageH);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_WIDTH), c.storageW);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_HEIGHT), c.storageH);
        EXPECT_EQ(texture.maxTexCoordS, c.maxS);
        EXPECT_EQ(texture.maxTexCoordT, c.maxT);
        // The reported size is the one asked for, not the rounded storage.
        EXPECT_EQ(texture.getWidth(), c.w);
        EXPECT_EQ(texture.getHeight(), c.h);
        // levelParameter has left the target unbound, and the parameter queries read whatever
        // texture is bound.
        glBindTexture(texture.target, texture.textureId);
        const struct {
            GLenum name;
            GLint value;
        } parameters[] = {
            {GL_TEXTURE_MAG_FILTER, GL_LINEAR},      {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
            {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},   {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
        };
        for (const auto& p : parameters) {
            GLint value = 0;
            glGetTexParameteriv(texture.target, p.name, &value);
            EXPECT_EQ(value, p.value) << "texture parameter 0x" << std::hex << p.name;
        }
        glBindTexture(texture.target, 0);
        GLint environment = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        // Modulation multiplies texels by the current colour, which CurrentColourTintsTheTexture
        // relies on.
        EXPECT_EQ(environment, GL_MODULATE);
        EXPECT_EQ(glIsEnabled(texture.target), GL_FALSE);

        const std::vector<unsigned char> pixels = patternPixels(c.w, c.h);
        texture.loadData(pixels.data(), c.w, c.h, GL_RGBA);
        EXPECT_FLOAT_EQ(texture.maxTexCoordS, c.maxSAfterUpload);
        EXPECT_FLOAT_EQ(texture.maxTexCoordT, c.maxTAfterUpload);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

TEST_F(Texture, ThreeArgumentAllocationFollowsTheArbPreference) {
    // Read before the loop below overwrites the preference.
    ASSERT_TRUE(ofGetUsingArbTex()) << "the preference a program starts with";
    const struct {
        bool preferArb;
        GLenum target;
        float storageW, storageH;
    } cases[] = {{true, GL_TEXTURE_RECTANGLE_ARB, 640, 480}, {false, GL_TEXTURE_2D, 1024, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferArb ? "rectangles preferred" : "rectangles not preferred");
        bUsingArbTex = c.preferArb;
        ofTexture texture;
        texture.allocate(640, 480, GL_RGBA);
        EXPECT_EQ(texture.target, static_cast<int>(c.target));
        EXPECT_EQ(texture.textureWidth, c.storageW);
        EXPECT_EQ(texture.textureHeight, c.storageH);
    }
}

TEST_F(Texture, InternalFormatChoosesTheUploadFormatAndType) {
    // Four of the float formats select float uploads with matching channels. The other rows,
    // GL_RGB16F_ARB among them, expect RGBA bytes whatever the internal format is. The last check
    // asks GL for the format it stored, so a driver that substituted another one would fail here.
    const struct {
        GLenum internalFormat;
        GLenum pixelFormat;
        GLenum pixelType;
    } cases[] = {
        {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT},  {GL_RGBA16F_ARB, GL_RGBA, GL_FLOAT},
        {GL_RGB32F_ARB, GL_RGB, GL_FLOAT},    {GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT},
        {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}, {GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE, GL_RGBA, GL_UNSIGNED_BYTE}, {GL_RGB16F_ARB, GL_RGBA, GL_UNSIGNED_BYTE},
    };
    for (const auto& c : cases) {
        ofTexture texture;
        texture.allocate(64, 32, c.internalFormat);
        EXPECT_EQ(texture.internalFormat, static_cast<int>(c.internalFormat)) << std::hex << c.internalFormat;
        EXPECT_EQ(texture.pixelFormat, static_cast<int>(c.pixelFormat)) << std::hex << c.internalFormat;
        EXPECT_EQ(texture.pixelType, static_cast<int>(c.pixelType)) << std::hex << c.internalFormat;
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(c.internalFormat))
            << std::hex << c.internalFormat;
    }
}

TEST_F(Texture, FloatUploadsKeepTheirValues) {
    ofTexture texture;
    texture.allocate(3, 2, GL_RGB32F_ARB);
    // Negative values and values above 1 would be clamped by byte storage, so they show that the
    // data stays floating point. With 32-bit components even 0.1f must come back bit for bit,
    // hence the exact comparison.
    const float pixels[] = {0.25f, 1.5f, -2.0f, 0.125f, 3.0f, 0.0f, 7.0f, 0.5f, 0.75f,
                            1.0f,  2.0f, 4.0f,  -0.5f,  9.0f, 0.0f, 0.1f, 0.2f, 0.3f};
    texture.loadData(pixels, 3, 2, GL_RGB);
    float stored[18] = {};
    glBindTexture(texture.target, texture.textureId);
    glGetTexImage(texture.target, 0, GL_RGB, GL_FLOAT, stored);
    glBindTexture(texture.target, 0);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(stored[i], pixels[i]) << "component " << i;
    }
}

TEST_F(Texture, RectangleTextureDrawsItsTexelsOneToOne) {
    ofTexture texture;
    texture.allocate(640, 480, GL_RGBA, true);
    const std::vector<unsigned char> pixels = patternPixels(640, 480);
    texture.loadData(pixels.data(), 640, 480, GL_RGBA);
    // Drawing selects texture unit 0 whichever unit was active.
    glActiveTexture(GL_TEXTURE1);
    // The quad's edges fall on whole pixels and its size equals the upload, so each pixel centre
    // samples a texel centre. Linear filtering then returns the texel unchanged, and the
    // comparison can be exact.
    texture.draw(30, 40);
    GLint activeUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(activeUnit, GL_TEXTURE0);
    const Frame image = frame();
    EXPECT_TRUE(drawnAsUploaded(image, pixels, 640, 480, 30, 40));
    EXPECT_EQ(litBounds(image), (Bounds{30, 40, 670, 520}));
}

TEST_F(Texture, OddWidthRgbRowsUploadTightlyPackedAndAlignmentIsRestored) {
    ofTexture texture;
    texture.allocate(5, 3, GL_RGBA, true);
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> expected;
    for (int i = 0; i < 15; ++i) {
        const unsigned char r = static_cast<unsigned char>(10 * i + 5), g = static_cast<unsigned char>(200 - i),
                            b = static_cast<unsigned char>(3 * i + 1);
        rgb.insert(rgb.end(), {r, g, b});
        expected.insert(expected.end(), {r, g, b, 255});
    }
    // A row of five RGB pixels is 15 bytes. With an alignment of 8, GL would skip to byte 16 for
    // the next row and shift every later row. loadData therefore has to pack tightly for the
    // upload, then restore the 8 set here.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    texture.loadData(rgb.data(), 5, 3, GL_RGB);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Back to GL's default before any check, so the odd value does not reach later tests.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(alignment, 8);
    // The upload's format replaces the one chosen by allocate, which was RGBA.
    EXPECT_EQ(texture.pixelFormat, GL_RGB);
    texture.draw(7, 9);
    EXPECT_TRUE(drawnAsUploaded(frame(), expected, 5, 3, 7, 9));
}

TEST_F(Texture, OversizeUploadIsRefusedAndChangesNothing) {
    const struct {
        // One column too many, one row too many, and an image that is too wide although its 20,000
        // pixels are far fewer than the 307,200 allocated. The last one shows that each side is
        // checked separately, not the area.
        int w, h;
    } cases[] = {{641, 480}, {640, 481}, {2000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        ofTexture texture;
        texture.allocate(640, 480, GL_RGBA, true);
        const std::vector<unsigned char> first = patternPixels(640, 480);
        texture.loadData(first.data(), 640, 480, GL_RGBA);
        const std::vector<unsigned char> before = storedTexels(texture);

        const std::vector<unsigned char> oversize(static_cast<size_t>(c.w) * c.h * 4, 0x7f);
        // GL_RGB differs from the texture's current format on purpose: a refusal that came after
        // the fields were updated would show up in the pixelFormat check below. The buffer has
        // four bytes per pixel, more than RGB needs.
        const std::string log = capturedLog([&] { texture.loadData(oversize.data(), c.w, c.h, GL_RGB); });
        EXPECT_EQ(log, "OF_ERROR: image data too big for allocated texture. not uploading...\n");
        EXPECT_EQ(texture.getWidth(), 640);
        EXPECT_EQ(texture.getHeight(), 480);
        EXPECT_EQ(texture.pixelFormat, GL_RGBA);
        EXPECT_EQ(texture.maxTexCoordS, 640);
        EXPECT_TRUE(storedTexels(texture) == before);
    }
}

TEST_F(Texture, SmallerUploadDrawsAtItsOwnSizeOnBothPaths) {
    for (const bool useArb : {true, false}) {
        SCOPED_TRACE(useArb ? "rectangle" : "2D");
        SetUp();
        ofTexture texture;
        texture.allocate(640, 480, GL_RGBA, useArb);
        const std::vector<unsigned char> pixels = patternPixels(320, 240);
        texture.loadData(pixels.data(), 320, 240, GL_RGBA);
        EXPECT_EQ(texture.getWidth(), 320);
        EXPECT_EQ(texture.getHeight(), 240);
        // The storage keeps its allocated size; only the reported size and the drawn quad follow
        // the smaller upload, here 50 + 320 = 370 and 60 + 240 = 300.
        EXPECT_EQ(texture.textureWidth, useArb ? 640 : 1024);
        texture.draw(50, 60);
        const Frame image = frame();
        EXPECT_EQ(litBounds(image), (Bounds{50, 60, 370, 300}));
        // A 2D texture is drawn with its coordinates pulled in by a texel on each side, so 318
        // texels are spread over 320 pixels and filtering blends neighbours. Only the rectangle
        // path can be compared texel by texel.
        if (useArb) {
            EXPECT_TRUE(drawnAsUploaded(image, pixels, 320, 240, 50, 60));
        }
    }
}

TEST_F(Texture, TextureCoordinatesOfRectangleAnd2DTargets) {
    const struct {
        bool useArb;
        float s0, t0, s1, t1;
    } cases[] = {
        {true, 0, 0, 640, 480},
        {false, 1.0f / 1024, 1.0f / 512, 640.0f / 1024 - 1.0f / 1024, 480.0f / 512 - 1.0f / 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.useArb ? "rectangle" : "2D");
        ofTexture texture;
        texture.allocate(640, 480, GL_RGBA, c.useArb);
        const std::vector<unsigned char> pixels = patternPixels(640, 480);
        texture.loadData(pixels.data(), 640, 480, GL_RGBA);
        const std::vector<Corner> corners = drawnCorners([&] { texture.draw(10, 20); });
        EXPECT_EQ(corners.size(), 4u);
        // The quad covers x from 10 to 10 + 640 = 650 and y from 20 to 20 + 480 = 500.
        EXPECT_TRUE(hasCorner(corners, onScreen(10, 20, c.s0, c.t0)));
        EXPECT_TRUE(hasCorner(corners, onScreen(650, 20, c.s1, c.t0)));
        EXPECT_TRUE(hasCorner(corners, onScreen(650, 500, c.s1, c.t1)));
        EXPECT_TRUE(hasCorner(corners, onScreen(10, 500, c.s0, c.t1)));
    }
}

TEST_F(Texture, FlipSwapsTopAndBottomInCornerModeOnly) {
    ofTexture texture;
    texture.allocate(64, 32, GL_RGBA, true);
    const std::vector<unsigned char> pixels = patternPixels(64, 32);
    texture.loadData(pixels.data(), 64, 32, GL_RGBA);
    texture.bFlip = true;
    const std::vector<Corner> flipped = drawnCorners([&] { texture.draw(100, 100, 64, 32); });
    // Flipped, the first row of the image (t = 0) sits at the lower edge, y = 100 + 32 = 132, and
    // the last row at y = 100.
    EXPECT_TRUE(hasCorner(flipped, onScreen(100, 132, 0, 0)));
    EXPECT_TRUE(hasCorner(flipped, onScreen(164, 100, 64, 32)));

    cornerMode = OF_RECTMODE_CENTER;
    const std::vector<Corner> centred = drawnCorners([&] { texture.draw(100, 100, 64, 32); });
    // In centre mode the quad starts at 100 - 32 = 68 and 100 - 16 = 84. The first row stays at
    // the top although bFlip is still set.
    EXPECT_TRUE(hasCorner(centred, onScreen(68, 84, 0, 0)));
    EXPECT_TRUE(hasCorner(centred, onScreen(132, 116, 64, 32)));

    texture.loadData(pixels.data(), 64, 32, GL_RGBA);
    // Both loadData and allocate clear the flag, so a caller who wants a flipped image must set it
    // again after each of them.
    EXPECT_FALSE(texture.bFlip);
    texture.bFlip = true;
    texture.allocate(64, 32, GL_RGBA, true);
    EXPECT_FALSE(texture.bFlip);
}

TEST_F(Texture, DrawsAtTheGivenDepth) {
    ofTexture texture;
    texture.allocate(64, 32, GL_RGBA, true);
    // No upload is needed, since feedback mode reports geometry only and allocate has already set
    // a rectangle's maxima to 64 and 32.
    const std::vector<Corner> corners = drawnCorners([&] { texture.draw(500, 380, 100, 64, 32); });
    EXPECT_TRUE(hasCorner(corners, projected(500, 380, 100, 0, 0)));
    EXPECT_TRUE(hasCorner(corners, projected(564, 412, 100, 64, 32)));
    // The same corner on the screen plane must not match; otherwise a draw that ignored z could
    // pass.
    EXPECT_FALSE(hasCorner(corners, onScreen(500, 380, 0, 0)));
}

TEST_F(Texture, RectangleModeAndAnchorPlaceTheQuad) {
    enum Anchor { none, pixels, percent };
    const struct {
        const char* name;
        int rectMode;
        Anchor anchor;
        float ax, ay;
        Bounds covered;
    } cases[] = {
        {"corner", OF_RECTMODE_CORNER, none, 0, 0, {100, 100, 300, 200}},
        {"corner, 50% anchor", OF_RECTMODE_CORNER, percent, 0.5f, 0.5f, {0, 50, 200, 150}},
        {"corner, pixel anchor", OF_RECTMODE_CORNER, pixels, 30, 10, {70, 90, 270, 190}},
        {"centre", OF_RECTMODE_CENTER, none, 0, 0, {0, 50, 200, 150}},
        {"centre, 25% anchor", OF_RECTMODE_CENTER, percent, 0.25f, 0.5f, {0, 0, 150, 100}},
        {"after reset", OF_RECTMODE_CORNER, none, 0.5f, 0.5f, {100, 100, 300, 200}},
    };
    // One texture serves all cases, so an anchor stays set until the next case replaces or resets
    // it.
    ofTexture texture;
    texture.allocate(64, 64, GL_RGBA, true);
    const std::vector<unsigned char> white(64 * 64 * 4, 255);
    texture.loadData(white.data(), 64, 64, GL_RGBA);
    for (const auto& c : cases) {
        // litBounds takes in the whole frame, so the quad of the previous case must be gone first.
        SetUp();
        cornerMode = c.rectMode;
        if (c.anchor == percent) {
            texture.setAnchorPercent(c.ax, c.ay);
        } else if (c.anchor == pixels) {
            texture.setAnchorPoint(c.ax, c.ay);
        } else {
            // An anchor is set first so that resetAnchor has something to undo. The last case uses
            // 50%, which would shift the quad by (-100, -50) if the reset did nothing.
            texture.setAnchorPercent(c.ax, c.ay);
            texture.resetAnchor();
        }
        texture.draw(100, 100, 200, 100);
        EXPECT_EQ(litBounds(frame()), c.covered) << c.name;
    }
    EXPECT_EQ(texture.anchor.x, 0);
    EXPECT_EQ(texture.anchor.y, 0);
    EXPECT_FALSE(texture.bAnchorIsPercent);
}

TEST_F(Texture, RgbaDrawsBlendAndLeaveTheCallersBlendingAsItWas) {
    // Half-transparent texels over a blue background: RGBA blends, whatever
    // the caller's blending; luminance-alpha blends only when the caller does.
    const unsigned char redHalfAlpha[] = {255, 0, 0, 128};
    const unsigned char greyHalfAlpha[] = {200, 128};
    const struct {
        const char* name;
        const unsigned char* texel;
        int pixelFormat;
        bool blendingBefore;
        // With alpha 128, about 0.502, red over blue gives 255 * 0.502 = 128 red and 255 * 0.498 =
        // 127 blue. Alpha is blended the same way: 128 * 0.502 + 255 * 0.498 = 191. Unblended
        // luminance-alpha is written as it is, grey 200 with alpha 128; blended, it gives 100 in
        // red and green and 100 + 127 = 227 in blue.
        hp::Pixel drawn;
    } cases[] = {
        {"RGBA, blending off", redHalfAlpha, GL_RGBA, false, {128, 0, 127, 191}},
        {"RGBA, blending on", redHalfAlpha, GL_RGBA, true, {128, 0, 127, 191}},
        {"luminance-alpha, blending off", greyHalfAlpha, GL_LUMINANCE_ALPHA, false, {200, 200, 200, 128}},
        {"luminance-alpha, blending on", greyHalfAlpha, GL_LUMINANCE_ALPHA, true, {100, 100, 227, 191}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ofTexture texture;
        // A single texel fills the whole 4 by 4 quad, because clamping to the edge leaves
        // filtering no other colour to mix in.
        texture.allocate(1, 1, GL_RGBA, true);
        texture.loadData(c.texel, 1, 1, c.pixelFormat);
        if (c.blendingBefore) {
            ofEnableAlphaBlending();
        } else {
            ofDisableAlphaBlending();
        }
        texture.draw(5, 5, 4, 4);
        // The framework's style record and GL's own switch are checked separately, as either could
        // be restored without the other.
        EXPECT_EQ(ofGetStyle().bBlending, c.blendingBefore);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blendingBefore ? GL_TRUE : GL_FALSE);
        const hp::Pixel drawn = pixel(6, 6);
        EXPECT_NEAR(drawn.r, c.drawn.r, 1);
        EXPECT_NEAR(drawn.g, c.drawn.g, 1);
        EXPECT_NEAR(drawn.b, c.drawn.b, 1);
        EXPECT_NEAR(drawn.a, c.drawn.a, 1);
        ofDisableAlphaBlending();
    }
}

TEST_F(Texture, CurrentColourTintsTheTexture) {
    ofTexture texture;
    texture.allocate(8, 8, GL_RGBA, true);
    std::vector<unsigned char> opaqueGrey(8 * 8 * 4, 200);
    // Sets each alpha byte to 255, so blending cannot change the colours and only the tint is
    // measured.
    for (size_t i = 3; i < opaqueGrey.size(); i += 4) {
        opaqueGrey[i] = 255;
    }
    texture.loadData(opaqueGrey.data(), 8, 8, GL_RGBA);
    ofSetColor(255, 0, 128);
    texture.draw(0, 0);
    const hp::Pixel drawn = pixel(3, 3);
    // Each channel is texel * colour / 255: 200 * 255 / 255 = 200, 200 * 0 = 0 and 200 * 128 / 255
    // = 100.4, which may round either way.
    EXPECT_EQ(drawn.r, 200);
    EXPECT_EQ(drawn.g, 0);
    EXPECT_NEAR(drawn.b, 100, 1);
}

TEST_F(Texture, DrawLeavesTheTextureArrayOffAndTheVertexArrayOn) {
    ofTexture texture;
    texture.allocate(8, 8, GL_RGBA, false);
    // Both switches are set to the opposite of what is expected afterwards, so the checks show
    // that draw sets them itself and does not merely leave them alone.
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_TEXTURE_2D);
    texture.draw(0, 0);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // The modelview stack starts at depth 1, so a push without its pop would read 2 here.
    EXPECT_EQ(depth, 1);
}

TEST_F(Texture, BindWithAndWithoutNormalisedCoordinates) {
    const struct {
        bool useArb;
        bool normalised;
        // With normalised coordinates, bind loads a texture matrix that maps 1 to the far edge of
        // the uploaded part. For a rectangle that is 320 and 240 texels; for 2D storage of 1024 by
        // 512 it is 320 / 1024 = 0.3125 and 240 / 512 = 0.46875.
        float scaleS, scaleT;
    } cases[] = {
        {true, false, 1, 1},
        {false, false, 1, 1},
        {true, true, 320, 240},
        {false, true, 320.0f / 1024, 240.0f / 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.useArb ? "rectangle" : "2D") << (c.normalised ? ", normalised" : ""));
        ofTexture texture;
        texture.allocate(640, 480, GL_RGBA, c.useArb);
        const std::vector<unsigned char> pixels = patternPixels(320, 240);
        texture.loadData(pixels.data(), 320, 240, GL_RGBA);
        bUsingNormalizedTexCoords = c.normalised;

        texture.bind();
        const GLenum binding = c.useArb ? GL_TEXTURE_BINDING_RECTANGLE_ARB : GL_TEXTURE_BINDING_2D;
        GLint bound = 0;
        glGetIntegerv(binding, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), texture.textureId);
        EXPECT_EQ(glIsEnabled(texture.target), GL_TRUE);
        GLfloat matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        // Elements 0 and 5 are the s and t scales on the matrix diagonal.
        EXPECT_FLOAT_EQ(matrix[0], c.scaleS);
        EXPECT_FLOAT_EQ(matrix[5], c.scaleT);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        // If the texture matrix were left selected, the caller's next translate or rotate would
        // move texture coordinates instead of geometry.
        EXPECT_EQ(mode, GL_MODELVIEW);

        texture.unbind();
        EXPECT_EQ(glIsEnabled(texture.target), GL_FALSE);
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        EXPECT_EQ(matrix[0], 1);
        EXPECT_EQ(matrix[5], 1);
        GLint depth = 0;
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        // Cleared only after unbind, so bind and unbind both see the same setting.
        bUsingNormalizedTexCoords = false;
    }
}

TEST_F(Texture, OwnsItsNameAndReleasesItExactlyOnce) {
    GLuint first = 0;
    GLuint second = 0;
    GLuint bystander = 0;
    {
        ofTexture texture;
        EXPECT_EQ(texture.textureId, 0u);
        texture.allocate(16, 16, GL_RGBA, true);
        first = texture.textureId;
        ASSERT_EQ(glIsTexture(first), GL_TRUE);
        texture.allocate(32, 32, GL_RGBA, true);
        second = texture.textureId;
        // A name deleted before the new one is generated could be handed out again, and the two
        // would then be equal.
        EXPECT_NE(second, first);
        EXPECT_EQ(glIsTexture(first), GL_FALSE);
        EXPECT_EQ(glIsTexture(second), GL_TRUE);
        // A texture that may now reuse the released name must survive the destructor.
        glGenTextures(1, &bystander);
        // glGenTextures only reserves a name; glIsTexture reports it as a texture once it has been
        // bound for the first time.
        glBindTexture(GL_TEXTURE_2D, bystander);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The block has ended, so the destructor has run. It must have deleted the second name and
    // nothing else: deleting the first one again could take the bystander with it.
    EXPECT_EQ(glIsTexture(second), GL_FALSE);
    EXPECT_EQ(glIsTexture(bystander), GL_TRUE);
    glDeleteTextures(1, &bystander);
}

TEST_F(Texture, UnusableCallsAreRefusedWithAMessage) {
    ofTexture unallocated;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    EXPECT_EQ(capturedLog([&] { unallocated.draw(0, 0, 10, 10); }), "OF_ERROR: texture not allocated. not drawing...\n");
    // The size is unusable too, yet the message is about allocation, so that check has to come
    // first.
    EXPECT_EQ(capturedLog([&] { unallocated.loadData(pixel, 0, 0, GL_RGBA); }),
              "OF_ERROR: texture not allocated. not uploading...\n");
    EXPECT_EQ(capturedLog([&] { unallocated.bind(); }), "OF_ERROR: texture not allocated. not binding...\n");
    // None of the refused calls may leave a mark, so the whole frame is still black.
    EXPECT_EQ(hp::countPixels(frame(), black), width * height);

    ofTexture texture;
    EXPECT_EQ(capturedLog([&] { texture.allocate(0, 480, GL_RGBA); }),
              "OF_ERROR: cannot allocate a texture of 0 by 480 pixels\n");
    EXPECT_FALSE(texture.bAllocated);
    // The size is rejected before a GL name is taken, which leaves nothing to release.
    EXPECT_EQ(texture.textureId, 0u);
    texture.allocate(4, 4, GL_RGBA);
    // loadData also accepts float data, so a bare nullptr would be ambiguous; the cast picks the
    // byte version.
    EXPECT_EQ(capturedLog([&] { texture.loadData(static_cast<const unsigned char*>(nullptr), 4, 4, GL_RGBA); }),
              "OF_ERROR: no image data of 4 by 4 pixels to upload. not uploading...\n");
    EXPECT_EQ(capturedLog([&] { texture.loadData(pixel, -1, 1, GL_RGBA); }),
              "OF_ERROR: no image data of -1 by 1 pixels to upload. not uploading...\n");
    EXPECT_EQ(texture.getWidth(), 4);
}

TEST_F(Texture, MipmapModesBuildCompressedLevelsInTheirColourSpace) {
    // Uniform grey 128 uploads: sampling an sRGB texture decodes 128 to about 55.
    const struct {
        const char* name;
        unsigned int mode;
        bool useArb;
        int pixelFormat;
        int channels;
        // The image is rescaled to powers of two before compression, 160 by 120 becoming 128 by
        // 128, and fills the complete level. The far edge is therefore 1 for 2D, and 128 texels
        // for a rectangle.
        float maxS, maxT;
        GLint level0W, level0H;
        bool hasLevel1;  // rectangle textures hold only level 0
        int drawnGrey;
    } cases[] = {
        {"sRGB, RGBA, 2D", 1, false, GL_RGBA, 4, 1, 1, 128, 128, true, 55},
        {"sRGB, luminance, 2D", 1, false, GL_LUMINANCE, 1, 1, 1, 128, 128, true, 55},
        {"generic, RGBA, 2D", 2, false, GL_RGBA, 4, 1, 1, 128, 128, true, 128},
        {"generic, luminance-alpha, 2D", 3, false, GL_LUMINANCE_ALPHA, 2, 1, 1, 128, 128, true, 128},
        {"generic, RGB, rectangle", 2, true, GL_RGB, 3, 128, 128, 128, 128, false, 128},
        {"sRGB, RGBA, rectangle", 1, true, GL_RGBA, 4, 128, 128, 128, 128, false, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ofTexture texture;
        texture.allocate(160, 120, GL_RGBA, c.useArb);
        // Takes effect at the upload: loadData replaces the plain level made by allocate with
        // compressed data of the rescaled size.
        texture.mipmapMode = c.mode;
        std::vector<unsigned char> grey(160 * 120 * c.channels, 128);
        if (c.pixelFormat == GL_LUMINANCE_ALPHA || c.pixelFormat == GL_RGBA) {
            // In both of these formats alpha is the last byte of a pixel. Making it opaque keeps
            // blending from altering the grey that is measured.
            for (size_t i = c.channels - 1; i < grey.size(); i += c.channels) {
                grey[i] = 255;
            }
        }
        texture.loadData(grey.data(), 160, 120, c.pixelFormat);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        EXPECT_EQ(texture.maxTexCoordS, c.maxS);
        EXPECT_EQ(texture.maxTexCoordT, c.maxT);
        // The texture still reports and draws the size of the uploaded image, not the rescaled
        // one.
        EXPECT_EQ(texture.getWidth(), 160);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_WIDTH), c.level0W);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_HEIGHT), c.level0H);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_COMPRESSED), GL_TRUE);
        glBindTexture(texture.target, texture.textureId);
        if (c.hasLevel1) {
            GLint level1Width = 0;
            glGetTexLevelParameteriv(texture.target, 1, GL_TEXTURE_WIDTH, &level1Width);
            EXPECT_EQ(level1Width, c.level0W / 2);
        }
        GLint minFilter = 0;
        glGetTexParameteriv(texture.target, GL_TEXTURE_MIN_FILTER, &minFilter);
        // A mipmap filter on a texture without further levels would make it incomplete, so
        // rectangles keep plain linear filtering.
        EXPECT_EQ(minFilter, c.hasLevel1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glBindTexture(texture.target, 0);

        texture.draw(10, 10);
        // The quad covers 10..170 by 10..130, which puts this pixel at its centre, away from edge
        // filtering. The tolerance of 6 leaves room for lossy compression.
        const hp::Pixel drawn = pixel(90, 70);
        EXPECT_NEAR(drawn.r, c.drawnGrey, 6);
        EXPECT_NEAR(drawn.g, c.drawnGrey, 6);
        EXPECT_NEAR(drawn.b, c.drawnGrey, 6);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

TEST_F(Texture, RectangleMipmapUploadsTakeTheNearestPowerOfTwo) {
    const struct {
        int w, h;
        float maxS, maxT;
    } cases[] = {{640, 480, 512, 512}, {768, 3, 1024, 4}, {5, 1, 4, 1}, {383, 96, 256, 128}, {1, 3, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        ofTexture texture;
        texture.allocate(c.w, c.h, GL_RGBA, true);
        texture.mipmapMode = 2;
        const std::vector<unsigned char> rgb(static_cast<size_t>(c.w) * c.h * 3, 90);
        texture.loadData(rgb.data(), c.w, c.h, GL_RGB);
        EXPECT_EQ(texture.maxTexCoordS, c.maxS);
        EXPECT_EQ(texture.maxTexCoordT, c.maxT);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_WIDTH), c.maxS);
        EXPECT_EQ(levelParameter(texture, GL_TEXTURE_HEIGHT), c.maxT);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

TEST_F(Texture, MipmapUploadOfAnotherPixelFormatUploadsNothing) {
    ofTexture texture;
    texture.allocate(4, 4, GL_RGBA, false);
    const std::vector<unsigned char> first = patternPixels(4, 4);
    texture.loadData(first.data(), 4, 4, GL_RGBA);
    const std::vector<unsigned char> before = storedTexels(texture);
    // Switched on after the first upload, so level 0 holds plain uncompressed texels to compare
    // with.
    texture.mipmapMode = 2;
    // No texel of the 4 by 4 pattern has a red or green above 3, so even a partial upload of 33s
    // would show in the comparison.
    const std::vector<unsigned char> bgra(4 * 4 * 4, 33);
    texture.loadData(bgra.data(), 4, 4, GL_BGRA);
    EXPECT_TRUE(storedTexels(texture) == before);
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_COMPRESSED), GL_FALSE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

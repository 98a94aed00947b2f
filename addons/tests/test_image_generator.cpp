// The image generator against real OpenNI: mock image nodes and recordings in a
// real context, the camera view read back from a real window.
#include "DelvoContext.h"
#include "ofxImageGenerator.h"
#include "sensor_fixtures.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sensortest::kHeight;
using sensortest::kWidth;
using sensortest::ScratchDir;
using sensortest::StdoutCapture;

constexpr int kPixels = kWidth * kHeight;

// Red follows the column, green the row and blue a checkerboard of 8-pixel cells, so a shifted,
// flipped or channel-swapped picture does not match. Sums wrap at 256: with seed 3, column 253 has
// red 0. Pixel (8, 0) has blue 230 and pixel (8, 8) has 20, since 1 + 1 is even. A different seed
// changes red alone.
std::vector<unsigned char> pattern(int seed) {
    std::vector<unsigned char> rgb(kPixels * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &rgb[(y * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>(x + seed);
            p[1] = static_cast<unsigned char>(y * 2);
            p[2] = static_cast<unsigned char>((x / 8 + y / 8) % 2 ? 230 : 20);
        }
    }
    return rgb;
}

// The RGB of the view's buffer, whose alpha must be opaque.
std::vector<unsigned char> bufferOf(const ofxImageGenerator& image) {
    std::vector<unsigned char> rgb(kPixels * 3);
    for (int i = 0; i < kPixels; ++i) {
        const unsigned char* p = image.imagePixels + i * kImageBytesPerPixel;
        EXPECT_EQ(p[3], 255) << "pixel " << i;
        // One failure is enough: without the break a wholly transparent buffer would report every
        // pixel. The RGB of the remaining pixels then stays 0.
        if (p[3] != 255) break;
        std::copy(p, p + 3, rgb.begin() + i * 3);
    }
    return rgb;
}

// Pixels of the view that differ from the RGB image by more than tolerance in a channel.
int viewDifferences(const hp::PixelImage& shown, const std::vector<unsigned char>& rgb, int tolerance) {
    int differences = 0;
    for (int i = 0; i < kPixels; ++i) {
        const hp::Pixel& s = shown.pixels[i];
        // A pixel counts once however many of its channels are off, and a difference equal to the
        // tolerance passes: at tolerance 6, 206 against 200 is accepted and 207 is counted.
        if (std::abs(s.r - rgb[i * 3]) > tolerance || std::abs(s.g - rgb[i * 3 + 1]) > tolerance ||
            std::abs(s.b - rgb[i * 3 + 2]) > tolerance) {
            ++differences;
        }
    }
    return differences;
}

// Draws the view on a fresh frame: true when it printed nothing and every pixel is black.
::testing::AssertionResult drawsBlackSilently(ofxImageGenerator& image) {
    sensortest::beginView();
    StdoutCapture out;
    image.draw(0, 0, 640, 480);
    const std::string printed = out.finish();
    if (!printed.empty()) return ::testing::AssertionFailure() << "printed: " << printed;
    const int notBlack = viewDifferences(sensortest::readView(), std::vector<unsigned char>(kPixels * 3, 0), 0);
    if (notBlack != 0) return ::testing::AssertionFailure() << notBlack << " pixels are not black";
    return ::testing::AssertionSuccess();
}

// Puts a mock image node into an otherwise empty context before each test, so that setup() finds a
// node and the test decides through deliver() when an image arrives.
class ImageWithMock : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that draws once relies on this fresh view; one that draws again and reads back
        // calls beginView() itself.
        sensortest::beginView();
        ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
        ASSERT_EQ(sensortest::createMockImage(context.getXnContext(), mock), XN_STATUS_OK);
    }
    // Runs before the members are destroyed, so the node reference is given up while the context
    // still exists.
    void TearDown() override { mock.Release(); }

    // Time stamps are in microseconds at 30 frames a second, so frame 2 is stamped 66666. The
    // ASSERT leaves only this helper on failure, not the test that called it.
    void deliver(XnUInt32 frameId, const std::vector<unsigned char>& rgb) {
        ASSERT_EQ(mock.SetData(frameId, frameId * 33333ull, rgb.size(), rgb.data()), XN_STATUS_OK);
    }

    ScratchDir dir;
    DelvoContext context;
    xn::MockImageGenerator mock;
};

TEST(ImageGenerator, WithoutAnImageNodeOneLineTellsWhy) {
    ScratchDir dir;
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
    ofxImageGenerator image;
    StdoutCapture out;
    EXPECT_FALSE(image.setup(&context));
    EXPECT_EQ(out.finish(), "Setup Image Camera failed: Can't create any node of the requested type!\n");
    EXPECT_EQ(image.imagePixels, nullptr);
    EXPECT_FALSE(image.imageTexture.bAllocated);
}

TEST(ImageGenerator, ARecordingWithoutImagesFailsWithOneLine) {
    ScratchDir dir;
    const std::string oni = dir.path("depth_only.oni");
    ASSERT_EQ(sensortest::writeRecording(oni, sensortest::depthOnly(), std::vector<uint16_t>(kPixels, 1500)), "");
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("depth_only.xml", oni)));
    ofxImageGenerator image;
    StdoutCapture out;
    EXPECT_FALSE(image.setup(&context));
    EXPECT_EQ(out.finish(), "Setup Image Camera failed: Can't create any node of the requested type!\n");
}

TEST_F(ImageWithMock, SetupCreatesOnTheNodeAndAsksFor640By480At30) {
    ofxImageGenerator image;
    StdoutCapture out;
    ASSERT_TRUE(image.setup(&context));
    EXPECT_EQ(out.finish(), "");
    // The same handle shows that setup() took the existing node rather than making a second one.
    EXPECT_EQ(image.xnImageGenerator.GetHandle(), mock.GetHandle());
    EXPECT_NE(image.imagePixels, nullptr);
    EXPECT_TRUE(image.imageTexture.bAllocated);
    EXPECT_EQ(image.imageTexture.internalFormat, GL_RGBA);
    XnMapOutputMode mode;
    ASSERT_EQ(mock.GetMapOutputMode(mode), XN_STATUS_OK);
    EXPECT_EQ(mode.nXRes, 640u);
    EXPECT_EQ(mode.nYRes, 480u);
    EXPECT_EQ(mode.nFPS, 30u);
    EXPECT_TRUE(mock.IsGenerating());
}

TEST_F(ImageWithMock, TheDrawnViewIsTheImageUntintedAndLeavesWhite) {
    ofxImageGenerator image;
    ASSERT_TRUE(image.setup(&context));
    const std::vector<unsigned char> rgb = pattern(3);
    deliver(1, rgb);
    // A faint red that would tint the picture if draw() kept the current colour.
    glColor4f(1, 0, 0, 0.25f);
    image.draw(0, 0, 640, 480);
    const sensortest::CurrentColor after = sensortest::currentColor();
    EXPECT_EQ(after.r, 1.0f);
    EXPECT_EQ(after.g, 1.0f);
    EXPECT_EQ(after.b, 1.0f);
    // Buffer and view are compared separately, so a failure tells a wrong conversion from a wrong
    // upload or draw.
    EXPECT_EQ(bufferOf(image), rgb);
    EXPECT_EQ(viewDifferences(sensortest::readView(), rgb, 0), 0);
}

TEST_F(ImageWithMock, BeforeTheFirstImageTheViewIsBlackAndNothingIsSaid) {
    ofxImageGenerator image;
    ASSERT_TRUE(image.setup(&context));
    EXPECT_TRUE(drawsBlackSilently(image));
    // The same generator must pick up the first image after having drawn black, without another
    // setup().
    const std::vector<unsigned char> rgb = pattern(7);
    deliver(1, rgb);
    sensortest::beginView();
    image.draw(0, 0, 640, 480);
    EXPECT_EQ(viewDifferences(sensortest::readView(), rgb, 0), 0);
}

TEST_F(ImageWithMock, DrawingTwiceWithoutANewImageShowsTheSamePicture) {
    ofxImageGenerator image;
    ASSERT_TRUE(image.setup(&context));
    const std::vector<unsigned char> rgb = pattern(11);
    deliver(1, rgb);
    image.draw(0, 0, 640, 480);
    const hp::PixelImage first = sensortest::readView();
    sensortest::beginView();
    image.draw(0, 0, 640, 480);
    EXPECT_EQ(bufferOf(image), rgb);
    EXPECT_EQ(hp::countDifferences(sensortest::readView(), first), 0);
    EXPECT_EQ(viewDifferences(first, rgb, 0), 0);
}

TEST_F(ImageWithMock, AnImageThatIsNotRgbIsReportedOnceAndNotCopied) {
    ofxImageGenerator image;
    ASSERT_TRUE(image.setup(&context));
    const std::vector<unsigned char> rgb = pattern(5);
    deliver(1, rgb);
    image.generateTexture();

    // The format changes under a generator that is already set up, so the fit has to be checked
    // per image. A grey frame holds 307200 bytes where the RGB view takes 921600, and copying it
    // as RGB would read past its end.
    ASSERT_EQ(mock.SetIntProperty(XN_PROP_PIXEL_FORMAT, XN_PIXEL_FORMAT_GRAYSCALE_8_BIT), XN_STATUS_OK);
    deliver(2, std::vector<unsigned char>(kPixels, 99));
    StdoutCapture out;
    // Two calls meet the same unfit image, yet the exact comparison below allows one line.
    image.generateTexture();
    image.draw(0, 0, 640, 480);
    EXPECT_EQ(out.finish(),
              "OF_WARNING: camera image of 640 by 480 at 1 bytes per pixel does not fit the 640 by 480 RGB view; "
              "not drawn\n");
    EXPECT_EQ(bufferOf(image), rgb);
}

TEST(ImageGenerator, PlaysARecordingFromABlackSilentStartDespiteItsLockedNode) {
    sensortest::beginView();
    ScratchDir dir;
    const std::string oni = dir.path("camera.oni");
    std::vector<unsigned char> rgb(kPixels * 3);
    for (int i = 0; i < kPixels; ++i) {
        const bool left = i % kWidth < kWidth / 2;
        rgb[i * 3] = left ? 200 : 30;
        rgb[i * 3 + 1] = 120;
        rgb[i * 3 + 2] = left ? 40 : 210;
    }
    ASSERT_EQ(sensortest::writeRecording(oni, {}, std::vector<uint16_t>(kPixels, 2000), rgb.data()), "");
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("camera.xml", oni)));
    ofxImageGenerator image;
    StdoutCapture out;
    ASSERT_TRUE(image.setup(&context));
    EXPECT_EQ(out.finish(), "");
    // The playback node refuses a new mode, so setup() above must have succeeded without being
    // able to set one.
    XnMapOutputMode mode = {640, 480, 30};
    EXPECT_STREQ(xnGetStatusString(image.xnImageGenerator.SetMapOutputMode(mode)),
                 "The node is locked for changes!");
    // As in the program's first frame when the depth frame comes first: the
    // played-back node already reports 640x480 but holds no image yet.
    ASSERT_EQ(image.xnImageGenerator.GetFrameID(), 0u);
    EXPECT_TRUE(drawsBlackSilently(image));

    sensortest::beginView();
    // An update may bring a depth frame first, so up to four passes are given for the first image;
    // the loop stops as soon as it arrives.
    for (int i = 0; i < 4 && image.xnImageGenerator.GetFrameID() == 0; ++i) context.update();
    ASSERT_EQ(image.xnImageGenerator.GetFrameID(), 1u);
    image.draw(0, 0, 640, 480);
    // The recording stores images as JPEG, which moves a channel by a few steps at most;
    // the sharp vertical edge in the middle may ring a little more.
    const hp::PixelImage shown = sensortest::readView();
    // The allowance is sixteen columns along the edge: 480 * 16 = 7680 of 307200 pixels, or 2.5
    // percent.
    EXPECT_LT(viewDifferences(shown, rgb, 6), kHeight * 16);
    // What is lost to JPEG is lost before the buffer is filled, so buffer and view must still
    // agree exactly.
    EXPECT_EQ(viewDifferences(shown, bufferOf(image), 0), 0);
}

}  // namespace

namespace {

// Every count, for the batched conversion and the pixels left after its last batch.
TEST(RgbToRgba, OpaquePixelsOfTheSameColourAndNothingWrittenBeyond) {
    for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, kPixels}) {
        std::vector<unsigned char> rgb(static_cast<size_t>(count) * 3);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 37 + i / 7);
        // Eight bytes more than needed hold a marker. For a count of 1 the buffer has 12 bytes: 0
        // to 3 take the pixel and 4 to 11 must still read 0x5a. A count of 0 must leave all eight
        // as they are.
        std::vector<unsigned char> rgba(static_cast<size_t>(count) * 4 + 8, 0x5a);
        ofxRgbToRgba(rgb.data(), count, rgba.data());
        int wrong = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned char* p = &rgba[static_cast<size_t>(i) * 4];
            wrong += p[0] != rgb[i * 3] || p[1] != rgb[i * 3 + 1] || p[2] != rgb[i * 3 + 2] || p[3] != 255;
        }
        EXPECT_EQ(wrong, 0) << count << " pixels";
        EXPECT_EQ(std::count(rgba.end() - 8, rgba.end(), 0x5a), 8) << count << " pixels";
    }
}

}  // namespace

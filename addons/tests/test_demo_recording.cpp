// The shipped recording configuration, as the program opens it from its own
// folder: the bundled demo plays through the depth and image generators.
#include "DelvoContext.h"
#include "ofxDepthGenerator.h"
#include "ofxImageGenerator.h"
#include "sensor_fixtures.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using sensortest::kHeight;
using sensortest::kWidth;
using sensortest::StdoutCapture;

constexpr int kPixels = kWidth * kHeight;

TEST(DemoRecording, PlaysThroughTheDepthAndImageGenerators) {
    sensortest::beginView();
    // Three levels below the build root, as the program's folder is.
    sensortest::ScopedCwd cwd(sensortest::env("HP_DATA_DIR") + "/../addons/tests/program_cwd");
    ASSERT_TRUE(cwd.ok);
    DelvoContext context;
    {
        StdoutCapture out;
        // The captured text is fetched only if the assertion fails, because gtest evaluates the
        // streamed message in that case alone.
        ASSERT_TRUE(context.setupUsingXMLFile(HP_SHIPPED_CONFIG_DIR "/delvo_config.recording.xml")) << out.finish();
    }
    ofxDepthGenerator depth;
    ofxImageGenerator image;
    StdoutCapture out;
    ASSERT_TRUE(depth.setup(&context));
    ASSERT_TRUE(image.setup(&context));
    // Both generators were set up under one capture, so this also shows that setting up the image
    // generator prints nothing.
    EXPECT_EQ(out.finish(), "Find depth generator status: OK\n");
    EXPECT_EQ(depth.maxDepth, static_cast<float>(depth.getXnDepthGenerator().GetDeviceMaxDepth()));
    EXPECT_GT(depth.maxDepth, 0.0f);

    // The two streams need not advance on the same update, so the loop waits until both reach
    // frame 2. Ten updates are the limit; the assertions below report a stream that did not get
    // there.
    for (int i = 0; i < 10 && (depth.getXnDepthGenerator().GetFrameID() < 2 ||
                               image.xnImageGenerator.GetFrameID() < 2); ++i) {
        context.update();
    }
    ASSERT_GE(depth.getXnDepthGenerator().GetFrameID(), 2u);
    ASSERT_GE(image.xnImageGenerator.GetFrameID(), 2u);

    depth.draw(0, 0, 640, 480);
    std::set<unsigned> palette;
    // Each colour is packed into one number for the lookup: (125, 0, 255) becomes 0x7D00FF.
    for (int i = 0; i < 256; ++i) palette.insert(PalletIntsR[i] << 16 | PalletIntsG[i] << 8 | PalletIntsB[i]);
    int measured = 0;
    for (int i = 0; i < kPixels; ++i) {
        const unsigned char* p = depth.depthPixels + i * 4;
        // Alpha 0 marks a pixel without a measured depth; its colour says nothing and is left out
        // of the count.
        if (p[3] == 0) continue;
        ++measured;
        ASSERT_EQ(p[3], 255);
        ASSERT_EQ(palette.count(p[0] << 16 | p[1] << 8 | p[2]), 1u) << "pixel " << i << " is no palette colour";
    }
    EXPECT_GT(measured, kPixels / 2) << "the demo room fills most of the view";

    sensortest::beginView();
    image.draw(0, 0, 640, 480);
    const hp::PixelImage shown = sensortest::readView();
    EXPECT_LT(hp::countPixels(shown, sensortest::kBackground), kPixels / 100);
    // 101 shares no factor with the width of 640, so the samples move to other columns from row to
    // row (34 further after 640 pixels) instead of checking the same few.
    for (int i = 0; i < kPixels; i += 101) {
        const hp::Pixel& s = shown.pixels[i];
        const unsigned char* p = image.imagePixels + i * kImageBytesPerPixel;
        // Alpha is set to 255 on both sides, which limits the comparison to the three colour
        // channels.
        ASSERT_EQ((hp::Pixel{s.r, s.g, s.b, 255}), (hp::Pixel{p[0], p[1], p[2], 255})) << "pixel " << i;
    }
}

}  // namespace

// The depth generator against real OpenNI: mock depth nodes and recordings in
// a real context, colours read from its buffer and back from a real window.
#include "DelvoContext.h"
#include "expected_pallet.h"
#include "ofxDepthGenerator.h"
#include "sensor_fixtures.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sensortest::kHeight;
using sensortest::kWidth;
using sensortest::ScratchDir;
using sensortest::StdoutCapture;

constexpr int kPixels = kWidth * kHeight;

// One common form for buffer bytes, colours from getPixel() and pixels read back from the window.
// The channels are int so that failure messages print numbers and not characters.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The index counts pixels row by row, y * width + x, and each pixel takes four bytes.
Rgba bufferPixel(const ofxDepthGenerator& depth, int index) {
    const unsigned char* p = depth.depthPixels + index * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A context opened from an empty configuration, holding one mock depth node.
class DepthWithMock : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests can rely on an
    // open context.
    void SetUp() override {
        sensortest::beginView();
        ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
    }
    // Runs before the members are destroyed, so the mock lets go of its node while the context is
    // still there.
    void TearDown() override { mock.Release(); }

    // Sets up the generator on a mock of the given largest depth; returns its console output.
    std::string setUpOn(ofxDepthGenerator& depth, int deviceMaxDepth) {
        // The mock has to exist before setup(), which searches for a depth node first. The check
        // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(sensortest::createMockDepth(context.getXnContext(), mock, deviceMaxDepth), XN_STATUS_OK);
        StdoutCapture out;
        EXPECT_TRUE(depth.setup(&context));
        return out.finish();
    }

    // The data size is given in bytes, not pixels. The ull suffix makes the timestamp a 64-bit
    // product, so it cannot overflow for large frame ids. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void deliver(XnUInt32 frameId, const std::vector<XnDepthPixel>& frame) {
        ASSERT_EQ(mock.SetData(frameId, frameId * 33333ull, frame.size() * sizeof(XnDepthPixel), frame.data()),
                  XN_STATUS_OK);
    }

    // Members are destroyed in reverse order, so the scratch folder outlives the context that was
    // opened from a file inside it.
    ScratchDir dir;
    DelvoContext context;
    xn::MockDepthGenerator mock;
};

TEST(DepthGenerator, ConstructionFillsThePallet) {
    // The palette is global and may already be filled by an earlier test in the same process.
    // Clearing the green channel makes sure that the values checked below come from this
    // construction.
    std::memset(PalletIntsG, 0, sizeof(PalletIntsG));
    ofxDepthGenerator depth;
    EXPECT_EQ(depth.coloringMode, 2);
    EXPECT_EQ(depth.depthPixels, nullptr);
    for (int i : {1, 86, 142, 233, 254}) EXPECT_EQ(PalletIntsG[i], sensortest::expectedPallet(i).g) << i;
}

// The two expected lines show the order inside setup(): it looks for an existing node, then tries
// to create one, and gives up before allocating a buffer or texture.
TEST(DepthGenerator, WithoutAnyDepthNodeFindAndCreateFailAndNothingIsAllocated) {
    ScratchDir dir;
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
    ofxDepthGenerator depth;
    StdoutCapture out;
    EXPECT_FALSE(depth.setup(&context));
    EXPECT_EQ(out.finish(),
              "Find depth generator status: No match found\n"
              "Create depth generator status: Can't create any node of the requested type!\n");
    EXPECT_EQ(depth.depthPixels, nullptr);
    EXPECT_FALSE(depth.depthTexture.bAllocated);
}

TEST_F(DepthWithMock, SetupTakesTheExistingNodeAndPreparesAZeroedBufferAndTexture) {
    ofxDepthGenerator depth;
    EXPECT_EQ(setUpOn(depth, 4096), "Find depth generator status: OK\n");
    // Equal handles prove that the generator took over the mock instead of creating a second depth
    // node.
    EXPECT_EQ(depth.getXnDepthGenerator().GetHandle(), mock.GetHandle());
    EXPECT_FLOAT_EQ(depth.maxDepth, 4096.0f);
    ASSERT_NE(depth.depthPixels, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(depth.depthPixels, depth.depthPixels + kPixels * 4),
              std::vector<unsigned char>(kPixels * 4, 0));
    EXPECT_TRUE(depth.depthTexture.bAllocated);
    EXPECT_EQ(depth.depthTexture.getWidth(), 640);
    EXPECT_EQ(depth.depthTexture.getHeight(), 480);
    XnMapOutputMode mode;
    // The mode is read from the mock and not from the generator, which shows that setup()
    // configured the node itself.
    ASSERT_EQ(mock.GetMapOutputMode(mode), XN_STATUS_OK);
    EXPECT_EQ(mode.nXRes, 640u);
    EXPECT_EQ(mode.nYRes, 480u);
    EXPECT_EQ(mode.nFPS, 30u);
    EXPECT_TRUE(mock.IsGenerating());
}

// One row: a colouring mode, a raw depth and the exact buffer bytes expected for it, with a
// largest depth of 10000.
struct DepthCase {
    int mode;
    XnDepthPixel depth;
    Rgba color;
};

// Colours and alphas by mode with a largest depth of 10000; depths at or beyond
// it in mode 2 take the last (black) palette entry.
const DepthCase kDepthCases[] = {
    {1, 0, {255, 0, 0, 0}},       {1, 5, {255, 0, 0, 255}},      {1, 9, {255, 0, 0, 255}},
    {1, 10, {0, 255, 0, 255}},    {1, 19, {0, 255, 0, 255}},     {1, 20, {0, 0, 255, 255}},
    {1, 30, {255, 255, 0, 255}},  {1, 40, {0, 255, 255, 255}},   {1, 50, {255, 0, 255, 255}},
    {1, 60, {255, 255, 255, 255}}, {1, 70, {127, 0, 255, 255}},  {1, 80, {255, 0, 127, 255}},
    {1, 90, {127, 255, 0, 255}},  {1, 99, {127, 255, 0, 255}},   {1, 100, {255, 0, 0, 255}},
    {1, 65535, {255, 255, 0, 255}},
    {0, 0, {255, 0, 0, 0}},       {0, 1230, {255, 255, 0, 127}}, {0, 1231, {255, 255, 0, 140}},
    {0, 1232, {255, 255, 0, 153}}, {0, 1233, {255, 255, 0, 165}}, {0, 1234, {255, 255, 0, 178}},
    {0, 1235, {255, 255, 0, 191}}, {0, 1236, {255, 255, 0, 204}}, {0, 1237, {255, 255, 0, 216}},
    {0, 1238, {255, 255, 0, 229}}, {0, 1239, {255, 255, 0, 242}}, {0, 16, {0, 255, 0, 204}},
    {2, 0, {0, 0, 0, 0}},         {2, 1, {0, 0, 0, 255}},        {2, 39, {0, 0, 0, 255}},
    {2, 40, {125, 0, 255, 255}},  {2, 5000, {0, 255, 61, 255}},  {2, 9922, {255, 6, 0, 255}},
    {2, 9961, {0, 0, 0, 255}},    {2, 9999, {0, 0, 0, 255}},     {2, 10000, {0, 0, 0, 255}},
    {2, 10039, {0, 0, 0, 255}},   {2, 20000, {0, 0, 0, 255}},    {2, 65535, {0, 0, 0, 255}},
    {3, 0, {0, 0, 0, 0}},         {3, 1, {125, 0, 255, 255}},    {3, 142, {0, 255, 0, 255}},
    {3, 255, {0, 0, 0, 255}},     {3, 256, {0, 0, 0, 255}},      {3, 257, {125, 0, 255, 255}},
    {3, 512, {0, 0, 0, 255}},     {3, 489, {255, 101, 0, 255}},
    {4, 0, {0, 0, 0, 0}},         {4, 1234, {0, 0, 0, 255}},     {-1, 77, {0, 0, 0, 255}},
};

// Only the centre pixel changes from row to row; the rest of the frame stays at depth 0. Modes 4
// and -1 have no colouring of their own and must give black, still with alpha 0 for depth 0.
TEST_F(DepthWithMock, EachModeColoursTheTableOfDepths) {
    ofxDepthGenerator depth;
    setUpOn(depth, 10000);
    std::vector<XnDepthPixel> frame(kPixels, 0);
    XnUInt32 frameId = 0;
    for (const DepthCase& c : kDepthCases) {
        depth.coloringMode = c.mode;
        frame[kPixels / 2] = c.depth;
        // The id is raised before use, so the first frame gets 1: a frame with id 0 would not be
        // coloured at all.
        deliver(++frameId, frame);
        depth.generateTexture();
        EXPECT_EQ(bufferPixel(depth, kPixels / 2), c.color) << "mode " << c.mode << ", depth " << c.depth;
    }
}

// The colours straight from the definitions, one depth at a time.
Rgba definedColor(int mode, int d, float maxDepth) {
    // Colours by tens digit, used by modes 0 and 1. Depth 1234 gives (1234 / 10) % 10 = 3, which
    // is yellow.
    static const Rgba tens[10] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
                                  {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255},
                                  {127, 0, 255, 255}, {255, 0, 127, 255}, {127, 255, 0, 255}};
    Rgba c = {0, 0, 0, 255};
    if (mode == 0 || mode == 1) {
        c = tens[(d / 10) % 10];
        // The ones digit sets the alpha from one half upwards, cut to a whole number: digit 0
        // gives 127.5 and so 127, digit 4 gives 255 * 0.7 = 178.5 and so 178, digit 9 gives 242.
        // The quotient is taken in float before it is widened, and as the results are truncated, a
        // change of precision could shift one by a step.
        if (mode == 0) c.a = static_cast<int>(255 * (0.5 + static_cast<double>(static_cast<float>(d % 10) / 20)));
    } else if (mode == 2 || mode == 3) {
        // Mode 3 uses this index unscaled, so the palette repeats every 256 units: depth 489 takes
        // entry 233.
        int index = d % 256;
        if (mode == 2) {
            // With a largest depth of 10000 one entry spans 39.0625 units: depth 39 gives 0.998
            // and entry 0, depth 40 gives 1.024 and entry 1, depth 9961 is the first in entry 255.
            // Depth 10000 gives exactly 256 and is held at 255, as is everything beyond.
            const float scaled = static_cast<float>(d) / (maxDepth / 256);
            index = scaled < 256 ? static_cast<int>(scaled) : 255;
        }
        const sensortest::PalletColor p = sensortest::expectedPallet(index);
        c = {p.r, p.g, p.b, 255};
    }
    // This comes last because it applies to every mode: depth 0 keeps the colour worked out above
    // and loses only its alpha, so in mode 1 it is (255, 0, 0, 0).
    if (d == 0) c.a = 0;
    return c;
}

TEST_F(DepthWithMock, EveryPossibleDepthInEveryModeMatchesItsDefinition) {
    ofxDepthGenerator depth;
    setUpOn(depth, 10000);
    std::vector<XnDepthPixel> frame(kPixels);
    // The cast wraps at 65536, so each of the first 65536 pixels holds its own index as depth, and
    // one frame covers every possible value.
    for (int i = 0; i < kPixels; ++i) frame[i] = static_cast<XnDepthPixel>(i);
    deliver(1, frame);
    // The frame is delivered once and only the mode changes, so the generator has to colour the
    // same frame again for each mode. Mode 5 stands for the values without a definition.
    for (int mode : {0, 1, 2, 3, 5}) {
        depth.coloringMode = mode;
        depth.generateTexture();
        int mismatches = 0;
        // Five mismatches per mode are enough to show a pattern; without the limit a wrong formula
        // could report thousands.
        for (int d = 0; d < 65536 && mismatches < 5; ++d) {
            const Rgba want = definedColor(mode, d, 10000);
            if (!(bufferPixel(depth, d) == want)) {
                ++mismatches;
                ADD_FAILURE() << "mode " << mode << ", depth " << d << ": " << bufferPixel(depth, d)
                              << " instead of " << want;
            }
        }
    }
}

// With no range to scale by, each measured depth must end at the black last entry, while depth 0
// stays transparent.
TEST_F(DepthWithMock, ALargestDepthOfZeroColoursEverythingBlack) {
    ofxDepthGenerator depth;
    setUpOn(depth, 0);
    EXPECT_EQ(depth.maxDepth, 0.0f);
    std::vector<XnDepthPixel> frame(kPixels);
    for (int i = 0; i < kPixels; ++i) frame[i] = static_cast<XnDepthPixel>(i * 7);
    deliver(1, frame);
    depth.generateTexture();
    EXPECT_EQ(bufferPixel(depth, 0), (Rgba{0, 0, 0, 0}));
    for (int i = 1; i < kPixels; ++i) {
        // The products wrap at 65536, so depth 0 turns up again at pixel 65536 and its multiples;
        // those pixels are transparent and do not belong to this check.
        if (frame[i] == 0) continue;
        ASSERT_EQ(bufferPixel(depth, i), (Rgba{0, 0, 0, 255})) << "depth " << frame[i];
    }
}

TEST_F(DepthWithMock, FrameIdZeroLeavesBufferAndTextureAsTheyWere) {
    ofxDepthGenerator depth;
    setUpOn(depth, 10000);

    depth.generateTexture();  // before any frame: nothing to colour
    EXPECT_EQ(std::vector<unsigned char>(depth.depthPixels, depth.depthPixels + kPixels * 4),
              std::vector<unsigned char>(kPixels * 4, 0));

    std::vector<XnDepthPixel> first(kPixels);
    // The depths run from 500 to 9499, so no pixel is empty and none passes the largest depth: the
    // picture has varied colours that an unwanted change would disturb.
    for (int i = 0; i < kPixels; ++i) first[i] = static_cast<XnDepthPixel>(500 + i % 9000);
    deliver(4, first);
    depth.draw(0, 0, 640, 480);
    const std::vector<unsigned char> buffer(depth.depthPixels, depth.depthPixels + kPixels * 4);
    const hp::PixelImage shown = sensortest::readView();

    // The whole frame differs from the first, so colouring it by mistake would show in the buffer.
    // The view is started anew before drawing, so the equal picture must come from the texture and
    // not from what was left in the window.
    deliver(0, std::vector<XnDepthPixel>(kPixels, 7000));
    sensortest::beginView();
    depth.draw(0, 0, 640, 480);
    EXPECT_EQ(std::vector<unsigned char>(depth.depthPixels, depth.depthPixels + kPixels * 4), buffer);
    EXPECT_EQ(hp::countDifferences(sensortest::readView(), shown), 0);
}

TEST_F(DepthWithMock, GetPixelReportsTheBufferWithOpaqueAlphaInsideAndTransparentBlackOutside) {
    ofxDepthGenerator depth;
    // Asking before setup() is allowed: there is no buffer yet, so no pixel exists and the colour
    // returned is transparent.
    EXPECT_FALSE(depth.hasPixel(0, 0));
    const ofColor before = depth.getPixel(0, 0);
    EXPECT_EQ(before.a, 0) << "no buffer before set-up";

    setUpOn(depth, 10000);
    depth.coloringMode = 1;
    std::vector<XnDepthPixel> frame(kPixels, 0);
    // The probes sit in the four corners and near the centre, each with its own tens digit, so
    // swapped coordinates or a wrong row length would return another colour.
    struct Probe {
        int x, y;
        XnDepthPixel d;
        Rgba want;
    };
    const Probe probes[] = {{0, 0, 10, {0, 255, 0, 255}},     {639, 0, 25, {0, 0, 255, 255}},
                            {0, 479, 31, {255, 255, 0, 255}}, {639, 479, 0, {255, 0, 0, 255}},
                            {320, 240, 77, {127, 0, 255, 255}}};
    for (const Probe& p : probes) frame[p.y * kWidth + p.x] = p.d;
    deliver(1, frame);
    depth.generateTexture();
    // The same pixel is read by getPixel() in the loop below and must come back with alpha 255:
    // the stored transparency serves the drawing only.
    EXPECT_EQ(depth.depthPixels[(479 * kWidth + 639) * 4 + 3], 0) << "stored alpha of depth 0";
    for (const Probe& p : probes) {
        EXPECT_TRUE(depth.hasPixel(p.x, p.y));
        const ofColor c = depth.getPixel(p.x, p.y);
        EXPECT_EQ((Rgba{int(c.r), int(c.g), int(c.b), int(c.a)}), p.want) << p.x << "," << p.y;
    }

    // 640 and 480 are the first values past each edge. INT_MAX as y would overflow if it were
    // multiplied by the width before being checked.
    const int outside[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {640, 480}, {INT_MIN, 0}, {0, INT_MAX}};
    for (const auto& xy : outside) {
        EXPECT_FALSE(depth.hasPixel(xy[0], xy[1]));
        const ofColor c = depth.getPixel(xy[0], xy[1]);
        EXPECT_EQ((Rgba{int(c.r), int(c.g), int(c.b), int(c.a)}), (Rgba{0, 0, 0, 0})) << xy[0] << "," << xy[1];
    }
}

TEST_F(DepthWithMock, TheDrawnViewIsTheBufferUntintedOverTheBackgroundAndLeavesWhite) {
    ofxDepthGenerator depth;
    setUpOn(depth, 10000);
    std::vector<XnDepthPixel> frame(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Every fiftieth column is left at depth 0 so that stripes of background show through.
            // The other depths run from 315 to 11322 and so go past the largest depth of 10000
            // too.
            frame[y * kWidth + x] = (x % 50 == 0) ? 0 : static_cast<XnDepthPixel>(300 + 15 * x + 3 * y);
        }
    }
    deliver(1, frame);
    // A half-transparent red is set beforehand: if draw() used the current colour, the whole view
    // would be tinted.
    glColor4f(1, 0, 0, 0.5f);
    depth.draw(0, 0, 640, 480);
    const sensortest::CurrentColor after = sensortest::currentColor();
    EXPECT_EQ(after.r, 1.0f);
    EXPECT_EQ(after.g, 1.0f);
    EXPECT_EQ(after.b, 1.0f);
    EXPECT_EQ(after.a, 1.0f);

    const hp::PixelImage shown = sensortest::readView();
    int wrong = 0;
    for (int i = 0; i < kPixels && wrong < 5; ++i) {
        const Rgba stored = bufferPixel(depth, i);
        const hp::Pixel s = shown.pixels[i];
        // In the default mode the stored alpha is either 0 or 255, so blending leaves pure
        // background or the pure stored colour and no mixture has to be worked out.
        const Rgba want = stored.a == 0 ? Rgba{sensortest::kBackground.r, sensortest::kBackground.g,
                                               sensortest::kBackground.b, 255}
                                        : Rgba{stored.r, stored.g, stored.b, 255};
        const Rgba got = {s.r, s.g, s.b, 255};
        if (!(got == want)) {
            ++wrong;
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << got << " instead of " << want;
        }
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is left as it was";
}

TEST_F(DepthWithMock, AMapThatDoesNotFitIsReportedOnceAndNotDrawn) {
    ofxDepthGenerator depth;
    setUpOn(depth, 10000);
    std::vector<XnDepthPixel> frame(kPixels, 1234);
    deliver(1, frame);
    depth.generateTexture();
    const std::vector<unsigned char> buffer(depth.depthPixels, depth.depthPixels + kPixels * 4);

    // The mock's list of supported modes is extended with 800 by 600 before it is switched to that
    // mode, after setup() has already prepared a 640 by 480 buffer.
    XnMapOutputMode modes[] = {{640, 480, 30}, {800, 600, 30}};
    ASSERT_EQ(mock.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 2), XN_STATUS_OK);
    ASSERT_EQ(mock.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(modes), modes), XN_STATUS_OK);
    ASSERT_EQ(mock.SetMapOutputMode(modes[1]), XN_STATUS_OK);
    // The frame has the size of the new mode and a new id, so it is refused for its dimensions and
    // not passed over as already seen.
    deliver(2, std::vector<XnDepthPixel>(800 * 600, 4321));

    StdoutCapture out;
    // Both calls meet the same unsuitable frame, yet a single warning is expected. The buffer must
    // still hold the colours of frame 1.
    depth.generateTexture();
    depth.draw(0, 0, 640, 480);
    EXPECT_EQ(out.finish(), "OF_WARNING: depth map of 800 by 600 does not fit the 640 by 480 view; not drawn\n");
    EXPECT_EQ(std::vector<unsigned char>(depth.depthPixels, depth.depthPixels + kPixels * 4), buffer);
}

TEST(DepthGenerator, PlaysARecordingDespiteItsLockedNode) {
    sensortest::beginView();
    ScratchDir dir;
    const std::string oni = dir.path("ramp.oni");
    std::vector<uint16_t> recorded(kPixels);
    // The depth rises by 14 per column and by the row number modulo 7, so neighbouring columns and
    // rows differ. The largest value is 639 * 14 + 6 = 8952, just below the recorded limit of
    // 9000.
    for (int i = 0; i < kPixels; ++i) recorded[i] = static_cast<uint16_t>((i % 640) * 14 + (i / 640) % 7);
    ASSERT_EQ(sensortest::writeRecording(oni, sensortest::depthOnly(9000), recorded), "");
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("ramp.xml", oni)));
    ofxDepthGenerator depth;
    StdoutCapture out;
    ASSERT_TRUE(depth.setup(&context));
    EXPECT_EQ(out.finish(), "Find depth generator status: OK\n");
    XnMapOutputMode mode = {640, 480, 30};
    // This confirms that the node really refuses a mode change, so the setup() above succeeded
    // although it could not set its own mode.
    EXPECT_STREQ(xnGetStatusString(depth.getXnDepthGenerator().SetMapOutputMode(mode)),
                 "The node is locked for changes!");
    EXPECT_FLOAT_EQ(depth.maxDepth, 9000.0f);

    // The first frame is read only by this update; until then there is nothing to colour.
    context.update();
    depth.generateTexture();
    for (int i = 0; i < kPixels; i += 97) {
        // The generator was left in its default mode 2, and the limit of 9000 comes from the
        // recording, so the palette steps here are 9000 / 256 = 35.16 units wide.
        ASSERT_EQ(bufferPixel(depth, i), definedColor(2, recorded[i], 9000)) << "pixel " << i;
    }
}

}  // namespace

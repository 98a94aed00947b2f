// Recordings written through OniRecorder, read back through OpenNI's own player.
#include "OniPlayback.h"
#include "OniRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using scenes::OniRecorder;
using scenes::testing::OniPlayback;

// The same name gives the same path throughout one process, which lets a test ask again for the
// path it passed to open; the process id separates parallel runs.
std::string tempPath(const std::string& name) {
    return std::string(::testing::TempDir()) + "oni_recorder_" + std::to_string(getpid()) + "_" + name;
}

// Tries to open the file for reading, so a file that exists but cannot be read counts as absent.
bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// Each frame is distinct: a ramp shifted by the frame number, with holes.
void fillFrame(int frame, int w, int h, std::vector<uint16_t>& depth, std::vector<uint8_t>& rgb) {
    // Old contents need no clearing, as the loops below overwrite each element.
    depth.resize(size_t(w) * h);
    rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            // Pixel (1, 0) of frame 2 gets 500 + 7 + 202 = 709, while (0, 0) and (37, 0) are
            // holes. The largest value at 640x480 in frame 4 is 6814, well inside 16 bits.
            depth[i] = (x + y) % 37 == 0 ? 0 : uint16_t(500 + 7 * x + 3 * y + 101 * frame);
            // Smooth colour blocks survive JPEG with a small error.
            rgb[3 * i] = uint8_t(x < w / 2 ? 200 : 40);
            rgb[3 * i + 1] = uint8_t(y < h / 2 ? 60 : 180);
            // Blue is the only channel that depends on the frame: 0, 20, 40 and so on. The image
            // comparison relies on it to tell frames apart.
            rgb[3 * i + 2] = uint8_t(20 * frame);
        }
}

// For each case, writes five frames, closes the recorder, then opens the file with OniPlayback and
// checks the stream properties before comparing frame by frame. Depth must match to the bit,
// colour only on average.
TEST(OniRecorder, PlaybackReturnsTheWrittenFramesAndProperties) {
    struct Case { int width, height, fps; uint16_t maxDepth; double fovH, fovV; bool withImage, mirror; };
    // The second case has no image stream, and the third differs from the first only in its mirror
    // flag, so a mirror that altered the pixels would show up there.
    const Case cases[] = {
        {640, 480, 30, 10000, 1.0144686, 0.7898090, true, false},
        {320, 240, 30, 4000, 1.2, 0.9, false, false},
        {640, 480, 30, 10000, 1.0144686, 0.7898090, true, true},
    };
    const int frames = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = tempPath("props.oni");
        OniRecorder::Options options;
        options.width = c.width;
        options.height = c.height;
        options.fps = c.fps;
        options.maxDepth = c.maxDepth;
        options.fovH = c.fovH;
        options.fovV = c.fovV;
        options.withImage = c.withImage;
        options.mirror = c.mirror;
        std::string error;
        auto recorder = OniRecorder::open(path, options, &error);
        ASSERT_TRUE(recorder) << error;
        std::vector<std::vector<uint16_t>> depths(frames);
        std::vector<std::vector<uint8_t>> images(frames);
        for (int f = 0; f < frames; ++f) {
            fillFrame(f, c.width, c.height, depths[f], images[f]);
            // writeFrame refuses depths at or above maxDepth. The ramp peaks at 6814 of 10000 and
            // at 3854 of 4000 for the small size, so the remainder changes nothing with these
            // cases and only matters if they are altered.
            for (auto& d : depths[f]) d = uint16_t(d % c.maxDepth);
            ASSERT_TRUE(recorder->writeFrame(depths[f].data(), c.withImage ? images[f].data() : nullptr, &error)) << error;
        }
        // Must come before playback: a recorder destroyed without a successful close leaves no
        // file behind.
        ASSERT_TRUE(recorder->close(&error)) << error;

        OniPlayback playback(path);
        ASSERT_TRUE(playback.ok()) << playback.error();
        EXPECT_EQ(playback.hasImage(), c.withImage);
        XnMapOutputMode mode{};
        playback.depth.GetMapOutputMode(mode);
        EXPECT_EQ(int(mode.nXRes), c.width);
        EXPECT_EQ(int(mode.nYRes), c.height);
        EXPECT_EQ(int(mode.nFPS), c.fps);
        EXPECT_EQ(playback.depth.GetDeviceMaxDepth(), c.maxDepth);
        XnFieldOfView fov{};
        ASSERT_EQ(playback.depth.GetFieldOfView(fov), XN_STATUS_OK);
        EXPECT_DOUBLE_EQ(fov.fHFOV, c.fovH);
        EXPECT_DOUBLE_EQ(fov.fVFOV, c.fovV);
        XnUInt32 recordedFrames = 0;
        // Frames are counted per node, so the depth node's name is needed to leave image frames
        // out of the number.
        playback.player.GetNumFrames(playback.depth.GetName(), recordedFrames);
        EXPECT_EQ(int(recordedFrames), frames);
        // The mirror state travels with the nodes; the frames stay exactly as written.
        ASSERT_TRUE(playback.depth.IsCapabilitySupported(XN_CAPABILITY_MIRROR));
        EXPECT_EQ(bool(playback.depth.GetMirrorCap().IsMirrored()), c.mirror);
        if (c.withImage) {
            EXPECT_EQ(bool(playback.image.GetMirrorCap().IsMirrored()), c.mirror);
        }

        int f = 0;
        while (playback.next()) {
            // Stops before depths[f] is read out of range if the player delivers more frames than
            // were written.
            ASSERT_LT(f, frames);
            // OpenNI ids count from 1 and the vectors from 0, so index f belongs to frame f + 1;
            // timestampOfFrame takes the same 1-based number.
            EXPECT_EQ(int(playback.frameId()), f + 1);
            EXPECT_EQ(playback.timestamp(), OniRecorder::timestampOfFrame(f + 1, c.fps));
            // Two bytes per depth pixel. The size check is fatal because memcmp would otherwise
            // read past the shorter buffer.
            ASSERT_EQ(playback.depthBytes(), depths[f].size() * 2);
            EXPECT_EQ(0, std::memcmp(playback.depthMap(), depths[f].data(), depths[f].size() * 2)) << "frame " << f;
            if (c.withImage) {
                EXPECT_EQ(int(playback.imageFrameId()), f + 1);
                ASSERT_EQ(playback.imageBytes(), images[f].size());
                // JPEG is lossy, worst at the sharp colour edges; a wrong or stale frame is off by 20 everywhere.
                double totalError = 0;
                for (size_t i = 0; i < images[f].size(); ++i)
                    totalError += std::abs(int(playback.imageMap()[i]) - int(images[f][i]));
                // A slip of one frame changes blue by 20 and leaves red and green alone, which
                // averages 20 / 3 = 6.7 over the bytes and is far above the limit.
                EXPECT_LT(totalError / double(images[f].size()), 1.5) << "frame " << f;
            }
            ++f;
        }
        // The loop simply ends when the recording does, so a file that is too short is only
        // noticed here.
        EXPECT_EQ(f, frames);
        std::remove(path.c_str());
    }
}

// The recorder converts points while the recording is still open, OpenNI converts the same points
// from the finished file, and both must agree exactly. Ground truth computed during recording thus
// matches what a reader of the file would compute.
TEST(OniRecorder, ProjectionMatchesOpenNIOnPlayback) {
    const std::string path = tempPath("projection.oni");
    std::string error;
    auto recorder = OniRecorder::open(path, OniRecorder::Options{}, &error);
    ASSERT_TRUE(recorder) << error;
    // Four x, y, z triples: one on the axis, two on opposite sides of it, and one close to the
    // sensor and nearly on the axis.
    const std::vector<float> world = {0, 0, 1000, -812.5f, 433.25f, 2345.f, 1500, -900, 3500, 1.f, 2.f, 600.f};
    const int count = int(world.size() / 3);
    std::vector<float> recorded(world.size());
    ASSERT_TRUE(recorder->realWorldToProjective(world.data(), count, recorded.data(), &error)) << error;
    std::vector<uint16_t> depth(640 * 480, 1234);
    std::vector<uint8_t> rgb(640 * 480 * 3, 128);
    // The contents do not matter, but close fails for a recording without frames.
    ASSERT_TRUE(recorder->writeFrame(depth.data(), rgb.data(), &error)) << error;
    ASSERT_TRUE(recorder->close(&error)) << error;

    OniPlayback playback(path);
    ASSERT_TRUE(playback.ok()) << playback.error();
    std::vector<XnPoint3D> in(static_cast<size_t>(count)), out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) in[i] = XnPoint3D{world[3 * i], world[3 * i + 1], world[3 * i + 2]};
    ASSERT_EQ(playback.depth.ConvertRealWorldToProjective(XnUInt32(count), in.data(), out.data()), XN_STATUS_OK);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(out[i].X, recorded[3 * i]) << i;
        EXPECT_EQ(out[i].Y, recorded[3 * i + 1]) << i;
        EXPECT_EQ(out[i].Z, recorded[3 * i + 2]) << i;
    }
    // The centre of the view lies on the optical axis.
    EXPECT_FLOAT_EQ(recorded[0], 320.f);
    // The first point is (0, 0, 1000), so it lands on half the default size: 640 / 2 = 320 and 480
    // / 2 = 240.
    EXPECT_FLOAT_EQ(recorded[1], 240.f);
    std::remove(path.c_str());
}

// Each Options object spoils one field and keeps the other defaults, so the message can only come
// from that field; the 480 in "0x480" is the default height.
TEST(OniRecorder, RejectsBadOptions) {
    struct Case { const char* what; OniRecorder::Options options; const char* message; };
    OniRecorder::Options zeroWidth; zeroWidth.width = 0;
    OniRecorder::Options zeroFps; zeroFps.fps = 0;
    OniRecorder::Options zeroDepth; zeroDepth.maxDepth = 0;
    // 3.5 radians is just over pi, about 3.14.
    OniRecorder::Options wideFov; wideFov.fovH = 3.5;
    const Case cases[] = {
        {"width", zeroWidth, "image size 0x480 is out of range"},
        {"fps", zeroFps, "frame rate 0 is out of range"},
        {"max depth", zeroDepth, "largest depth must be positive"},
        {"fov", wideFov, "field of view must lie between 0 and pi radians"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(OniRecorder::open(tempPath("bad.oni"), c.options, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // A refused open must not leave an empty or partial file at the destination.
        EXPECT_FALSE(fileExists(tempPath("bad.oni"))) << c.what;
    }
}

TEST(OniRecorder, ReportsUnwritableDestination) {
    std::string error;
    EXPECT_EQ(OniRecorder::open("/nonexistent-dir/x.oni", OniRecorder::Options{}, &error), nullptr);
    // rfind with position 0 tests for a prefix. What follows the colon is the reason of the
    // failure, which is not pinned here.
    EXPECT_EQ(error.rfind("opening /nonexistent-dir/x.oni failed: ", 0), 0u) << error;
}

// A refused frame must neither count nor reach the file, and the recorder must still accept the
// next good one.
TEST(OniRecorder, RejectsBadFramesAndKeepsRecording) {
    const std::string path = tempPath("frames.oni");
    std::string error;
    OniRecorder::Options options;
    options.maxDepth = 4000;
    auto recorder = OniRecorder::open(path, options, &error);
    ASSERT_TRUE(recorder) << error;
    std::vector<uint16_t> depth(640 * 480, 1000);
    std::vector<uint8_t> rgb(640 * 480 * 3, 90);

    // Row 2, column 5. The largest depth is exclusive: 4000 is refused, and 3999 below is
    // accepted.
    depth[2 * 640 + 5] = 4000;
    EXPECT_FALSE(recorder->writeFrame(depth.data(), rgb.data(), &error));
    EXPECT_EQ(error, "depth 4000 mm at pixel (5, 2) is not below the largest depth 4000 mm");
    // With the depth valid again, the next refusal can only be due to the missing image.
    depth[2 * 640 + 5] = 3999;
    EXPECT_FALSE(recorder->writeFrame(depth.data(), nullptr, &error));
    EXPECT_EQ(error, "no colour image given for a recording with an image stream");
    EXPECT_FALSE(recorder->writeFrame(nullptr, rgb.data(), &error));
    EXPECT_EQ(error, "no depth map given");
    EXPECT_EQ(recorder->framesWritten(), 0);

    ASSERT_TRUE(recorder->writeFrame(depth.data(), rgb.data(), &error)) << error;
    EXPECT_EQ(recorder->framesWritten(), 1);
    ASSERT_TRUE(recorder->close(&error)) << error;
    // Closing is a one-time step: a second call reports an error instead of quietly succeeding.
    EXPECT_FALSE(recorder->close(&error));
    EXPECT_EQ(error, "the recording is already closed");
    EXPECT_FALSE(recorder->writeFrame(depth.data(), rgb.data(), &error));

    OniPlayback playback(path);
    ASSERT_TRUE(playback.ok()) << playback.error();
    ASSERT_TRUE(playback.next());
    EXPECT_EQ(playback.depthAt(5, 2), 3999);
    // One frame and no more, so the three refused calls wrote nothing.
    EXPECT_FALSE(playback.next());
    std::remove(path.c_str());
}

// Covers both ways of not finishing: destroying the recorder without close, and closing it before
// any frame was written.
TEST(OniRecorder, UnfinishedRecordingsLeaveNoFile) {
    const std::string path = tempPath("unfinished.oni");
    std::vector<uint16_t> depth(640 * 480, 1000);
    std::vector<uint8_t> rgb(640 * 480 * 3, 90);
    std::string error;
    {
        // The inner scope destroys the recorder with one good frame in it and no call to close.
        auto recorder = OniRecorder::open(path, OniRecorder::Options{}, &error);
        ASSERT_TRUE(recorder) << error;
        ASSERT_TRUE(recorder->writeFrame(depth.data(), rgb.data(), &error)) << error;
    }
    EXPECT_FALSE(fileExists(path));

    auto empty = OniRecorder::open(path, OniRecorder::Options{}, &error);
    ASSERT_TRUE(empty) << error;
    EXPECT_FALSE(empty->close(&error));
    EXPECT_EQ(error, "no frame was written to " + path);
    // The recorder is still alive here, so the file must be gone once close has failed, not only
    // after destruction.
    EXPECT_FALSE(fileExists(path));
}

}  // namespace

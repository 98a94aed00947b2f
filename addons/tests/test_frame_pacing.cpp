// The context's pass per depth frame against real OpenNI: without new depth data
// (no context, no nodes, a recording at its end, a depth stream that stopped, a
// frame that cannot be read) every pass still takes a frame period instead of
// returning at once, the cause is said once, and playback goes on past frames
// it cannot read.
#include "DelvoContext.h"
#include "sensor_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sensortest::kHeight;
using sensortest::kWidth;
using sensortest::ScratchDir;
using sensortest::StdoutCapture;
using Clock = std::chrono::steady_clock;

constexpr double kFramePeriodMs = 1000.0 / 30;
constexpr int kPasses = 6;

double msOfPasses(DelvoContext& context, int passes) {
    const auto start = Clock::now();
    for (int i = 0; i < passes; ++i) context.update();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A depth map that differs from frame to frame, so that frames are distinct and
// each takes some room in the file.
std::vector<uint16_t> rampFrame(int frame) {
    std::vector<uint16_t> depth(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) depth[i] = static_cast<uint16_t>(500 + (i * 7 + frame * 131) % 4000);
    return depth;
}

std::string writeRamp(const ScratchDir& dir, const std::string& name, int frames) {
    const std::string oni = dir.path(name);
    std::string error;
    auto recorder = scenes::OniRecorder::open(oni, sensortest::depthOnly(), &error);
    for (int i = 0; recorder && i < frames; ++i) {
        const std::vector<uint16_t> depth = rampFrame(i);
        if (!recorder->writeFrame(depth.data(), nullptr, &error)) break;
    }
    EXPECT_TRUE(recorder && recorder->close(&error)) << error;
    return oni;
}

// 16 KB of garbage over the middle of the file.
void spoilMiddle(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    std::string garbage(16 * 1024, '\0');
    unsigned noise = 2463534242u;
    for (char& c : garbage) {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        c = static_cast<char>(noise);
    }
    file.seekp(size / 2);
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

XnUInt32 depthFrameId(DelvoContext& context) {
    xn::DepthGenerator depth;
    if (context.getXnContext().FindExistingNode(XN_NODE_TYPE_DEPTH, depth) != XN_STATUS_OK) return 0;
    return depth.GetFrameID();
}

struct NoDataCase {
    const char* name;
    // Opens the context (or fails to) and brings it to the state without new data.
    std::function<void(const ScratchDir&, DelvoContext&)> prepare;
    std::function<std::string(const ScratchDir&)> said;  // once, on the passes without data
};

void PrintTo(const NoDataCase& c, std::ostream* os) { *os << c.name; }

class NoNewData : public ::testing::TestWithParam<NoDataCase> {};

TEST_P(NoNewData, EveryPassTakesAFramePeriodAndTheCauseIsSaidOnce) {
    const NoDataCase& c = GetParam();
    ScratchDir dir;
    DelvoContext context;
    c.prepare(dir, context);
    StdoutCapture out;
    const double ms = msOfPasses(context, kPasses);
    EXPECT_EQ(out.finish(), c.said(dir));
    EXPECT_GE(ms, (kPasses - 1) * kFramePeriodMs) << "passes without data return at once: the program spins";
    EXPECT_LT(ms, 2000.0) << "passes block for OpenNI's whole timeout";
}

std::string nothing(const ScratchDir&) { return ""; }

INSTANTIATE_TEST_SUITE_P(
    States, NoNewData,
    ::testing::Values(
        NoDataCase{"no_context",
                   [](const ScratchDir& dir, DelvoContext& context) {
                       ASSERT_FALSE(sensortest::openQuietly(context, dir.path("absent.xml")));
                   },
                   nothing},
        NoDataCase{"no_nodes",
                   [](const ScratchDir& dir, DelvoContext& context) {
                       ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
                   },
                   nothing},
        NoDataCase{"recording_at_its_end",
                   [](const ScratchDir& dir, DelvoContext& context) {
                       const std::string oni = writeRamp(dir, "two.oni", 2);
                       ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("two.xml", oni)));
                       context.update();
                       context.update();
                       ASSERT_EQ(depthFrameId(context), 2u);
                   },
                   [](const ScratchDir& dir) {
                       return "Sensor update failed: End of file reached (recording " + dir.path("two.oni") +
                              "); the recording stays on its last frame\n";
                   }}),
    [](const ::testing::TestParamInfo<NoDataCase>& info) { return std::string(info.param.name); });

TEST(FramePacing, UnreadableFramesAreSkippedAndSaidOnceNamingTheFile) {
    ScratchDir dir;
    const int frames = 40;
    const std::string oni = writeRamp(dir, "spoilt.oni", frames);
    spoilMiddle(oni);
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("spoilt.xml", oni)));

    StdoutCapture out;
    std::vector<XnUInt32> shown;
    for (int pass = 0; pass < 2 * frames && (shown.empty() || shown.back() < frames); ++pass) {
        context.update();
        shown.push_back(depthFrameId(context));
    }
    const std::string text = out.finish();
    EXPECT_EQ(text, "Sensor update failed: The file is corrupted! (recording " + oni +
                        "); skipping to the next readable frame\n");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), static_cast<XnUInt32>(frames)) << "playback goes on to the last frame";
    XnUInt32 jumps = 0;
    for (size_t i = 1; i < shown.size(); ++i) jumps += shown[i] > shown[i - 1] + 1;
    EXPECT_GE(jumps, 1u) << "the unreadable frames are passed over";
}

// A mock node takes its frames without raising OpenNI's new-data event, as a
// depth stream that has stopped delivering does: every wait on it times out.
TEST(FramePacing, StoppedDepthStreamIsSaidOnceAndPassesGoOnAtTheFramePeriodTakingLateFrames) {
    ScratchDir dir;
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.config("empty.xml", "")));
    xn::MockDepthGenerator mock;
    ASSERT_EQ(sensortest::createMockDepth(context.getXnContext(), mock, 10000), XN_STATUS_OK);
    ASSERT_EQ(mock.StartGenerating(), XN_STATUS_OK);
    const std::vector<uint16_t> depth = rampFrame(0);
    const XnUInt32 bytes = static_cast<XnUInt32>(depth.size() * sizeof(uint16_t));

    StdoutCapture out;
    ASSERT_EQ(mock.SetData(1, 33333, bytes, depth.data()), XN_STATUS_OK);
    context.update();  // OpenNI's wait gives up after its timeout
    EXPECT_EQ(mock.GetFrameID(), 1u);
    const double ms = msOfPasses(context, kPasses);
    EXPECT_EQ(out.finish(), "Sensor update failed: A timeout has occurred when waiting for new data! (depth node " +
                                std::string(mock.GetName()) + "); the depth stream delivers no frames; waiting for it\n");
    EXPECT_GE(ms, (kPasses - 1) * kFramePeriodMs) << "no spinning while the stream is stopped";
    EXPECT_LT(ms, 2000.0) << "every pass blocks for OpenNI's whole timeout";

    ASSERT_EQ(mock.SetData(2, 66666, bytes, depth.data()), XN_STATUS_OK);
    context.update();
    EXPECT_EQ(mock.GetFrameID(), 2u) << "a frame that comes late is taken at the next pass";
    mock.Release();
}

}  // namespace

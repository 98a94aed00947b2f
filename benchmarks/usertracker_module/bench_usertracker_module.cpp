// Measures, in one run and on the same depth frames of a rendered scene (a person
// walking in, being calibrated and tracked):
//   core     Tracker::processFrame and drainEvents, called directly;
//   node     the same frames through OpenNI: a mock depth node fed each frame and
//            a user node of this module updated by WaitNoneUpdateAll;
//   depth    the mock depth node alone, fed and updated the same way;
//   pixels   GetUserPixels for all users (0) and for one user (1), per call;
//   sum      one pass adding up each frame's depths (vectorised): the cheapest
//            whole-frame pass, the unit the core's cost is also given in.
// The four run in turn, round after round, and the adapter's share is the
// median of each round's node - depth - core. Prints milliseconds per frame
// (median of rounds), the node's ratio to the core, the core in sum passes, and
// the heap allocations per frame of each (counted by this program's operator new,
// so the node's figure includes OpenNI's own).
// Usage: bench_usertracker_module [scene.oni]  (default: ut_walk_through.oni)
#include <XnCppWrapper.h>
#include <XnPropNames.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "usertracker/Tracker.h"

namespace {

using Clock = std::chrono::steady_clock;
using Frame = std::vector<XnDepthPixel>;
constexpr int kMaxFrames = 150;
constexpr int kRounds = 5;

bool loadFrames(const std::string& path, std::vector<Frame>* frames, XnFieldOfView* fov, XnDepthPixel* maxDepth) {
    xn::Context context;
    xn::Player player;
    if (context.Init() != XN_STATUS_OK || context.OpenFileRecording(path.c_str(), player) != XN_STATUS_OK) return false;
    player.SetRepeat(FALSE);
    xn::DepthGenerator depth;
    if (context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth) != XN_STATUS_OK) return false;
    depth.GetFieldOfView(*fov);
    *maxDepth = depth.GetDeviceMaxDepth();
    while (static_cast<int>(frames->size()) < kMaxFrames && context.WaitOneUpdateAll(depth) == XN_STATUS_OK) {
        const XnDepthPixel* map = depth.GetDepthMap();
        frames->emplace_back(map, map + 640 * 480);
    }
    return !frames->empty();
}

struct PerFrame {
    double ms;            // median over rounds
    double allocations;   // mean over rounds
};

double median(std::vector<double> values);

// One way of taking the frames: set up, then one step per frame.
struct Way {
    Way(std::function<void()> setUpWay, std::function<void(std::size_t)> stepWay)
        : setUp(std::move(setUpWay)), step(std::move(stepWay)) {}
    std::function<void()> setUp;
    std::function<void(std::size_t)> step;
    std::vector<double> rounds;  // milliseconds per frame of each round
    long allocated = 0;

    void round(std::size_t frames) {
        setUp();
        const long before = hp::allocationCount();
        const auto start = Clock::now();
        for (std::size_t i = 0; i < frames; ++i) step(i);
        rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames);
        allocated += hp::allocationCount() - before;
    }
    PerFrame figures(std::size_t frames) const {
        return {median(rounds), static_cast<double>(allocated) / static_cast<double>(rounds.size() * frames)};
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct MockRig {
    xn::Context context;
    xn::MockDepthGenerator depth;
    xn::UserGenerator user;
    bool open(const XnFieldOfView& fov, XnDepthPixel maxDepth, bool withUser) {
        if (context.Init() != XN_STATUS_OK || depth.Create(context, "BenchDepth") != XN_STATUS_OK) return false;
        XnMapOutputMode mode{640, 480, 30};
        depth.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 1);
        depth.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(mode), &mode);
        depth.SetMapOutputMode(mode);
        depth.SetIntProperty(XN_PROP_DEVICE_MAX_DEPTH, maxDepth);
        depth.SetGeneralProperty(XN_PROP_FIELD_OF_VIEW, sizeof(fov), &fov);
        if (withUser && user.Create(context) != XN_STATUS_OK) return false;
        return context.StartGeneratingAll() == XN_STATUS_OK;
    }
    void feed(const Frame& frame, XnUInt32 id) {
        depth.SetData(id, id * 33333ull, static_cast<XnUInt32>(frame.size() * sizeof(XnDepthPixel)), frame.data());
        context.WaitNoneUpdateAll();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    const std::string scene = argc > 1 ? argv[1] : std::string(HP_SCENES_DIR) + "/ut_walk_through.oni";
    std::vector<Frame> frames;
    XnFieldOfView fov{1.0144686, 0.7898090};
    XnDepthPixel maxDepth = 10000;
    if (!loadFrames(scene, &frames, &fov, &maxDepth)) {
        std::fprintf(stderr, "cannot read depth frames from %s (build the tests to render it)\n", scene.c_str());
        return 1;
    }
    usertracker::CameraModel camera;
    camera.fovH = fov.fHFOV;
    camera.fovV = fov.fVFOV;
    camera.maxDepth = maxDepth;

    std::unique_ptr<usertracker::Tracker> tracker;
    Way core{[&] { tracker = std::make_unique<usertracker::Tracker>(camera); },
             [&](std::size_t i) {
                 tracker->processFrame(frames[i].data(), i * 33333ull);
                 tracker->drainEvents();
             }};

    std::unique_ptr<MockRig> rig;
    auto openRig = [&](bool withUser) {
        rig.reset();
        rig = std::make_unique<MockRig>();
        if (!rig->open(fov, maxDepth, withUser)) {
            std::fprintf(stderr, "cannot open the OpenNI rig (module list %s)\n", HP_OPENNI_DIR);
            std::exit(1);
        }
    };
    const auto feed = [&](std::size_t i) { rig->feed(frames[i], static_cast<XnUInt32>(i + 1)); };
    Way node{[&] { openRig(true); }, feed};
    Way depth{[&] { openRig(false); }, feed};
    volatile uint64_t sumSink = 0;
    Way sum{[] {},
            [&](std::size_t i) {
                // Row by row in 32 bits (640 depths cannot overflow it), which the compiler vectorises.
                uint64_t total = 0;
                const XnDepthPixel* depths = frames[i].data();
                for (int y = 0; y < 480; ++y) {
                    uint32_t row = 0;
                    for (int x = 0; x < 640; ++x) row += depths[y * 640 + x];
                    total += row;
                }
                sumSink = sumSink + total;
            }};
    // The four in turn, round by round, so that each round's share of the
    // adapter and the core's multiple of a sum pass compare figures taken under
    // the same machine load.
    std::vector<double> shares, sumPasses;
    for (int r = 0; r < kRounds; ++r) {
        for (Way* way : {&core, &node, &depth, &sum}) way->round(frames.size());
        shares.push_back(node.rounds.back() - depth.rounds.back() - core.rounds.back());
        sumPasses.push_back(core.rounds.back() / sum.rounds.back());
    }
    const PerFrame coreFigures = core.figures(frames.size()), nodeFigures = node.figures(frames.size()),
                   depthFigures = depth.figures(frames.size());

    openRig(true);
    for (std::size_t i = 0; i < frames.size(); ++i) rig->feed(frames[i], static_cast<XnUInt32>(i + 1));
    if (rig->user.GetFrameID() != frames.size()) {
        std::fprintf(stderr, "the user node took %u of %zu frames\n", rig->user.GetFrameID(), frames.size());
        return 1;
    }
    XnOutputMetaData output{};
    XnMapMetaData map{};
    map.pOutput = &output;
    XnSceneMetaData pixels{};
    pixels.pMap = &map;
    const auto perCall = [&](XnUserID user) {
        const int calls = 2000;
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) xnGetUserPixels(rig->user.GetHandle(), user, &pixels);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
    };
    const double allUsers = perCall(0), oneUser = perCall(1);

    std::printf("user tracker module, %zu frames of %s, median of %d rounds\n", frames.size(), scene.c_str(), kRounds);
    std::printf("  core alone             %8.3f ms/frame  %6.2f allocations/frame  (%.1f sum passes)\n",
                coreFigures.ms, coreFigures.allocations, median(sumPasses));
    std::printf("  user node via OpenNI   %8.3f ms/frame  %6.2f allocations/frame  (%.3f x core)\n", nodeFigures.ms,
                nodeFigures.allocations, nodeFigures.ms / coreFigures.ms);
    std::printf("  mock depth alone       %8.3f ms/frame  %6.2f allocations/frame\n", depthFigures.ms,
                depthFigures.allocations);
    std::printf("  node - depth - core    %8.3f ms/frame  (the adapter's own share: median of the rounds, each\n"
                "                                            from its own three alternating batches)\n",
                median(shares));
    std::printf("  sum pass over a frame  %8.4f ms/frame  (the core in these: median of the rounds' ratios)\n",
                median(sum.rounds));
    std::printf("  GetUserPixels(0)       %8.4f ms/call\n", allUsers);
    std::printf("  GetUserPixels(1)       %8.4f ms/call\n", oneUser);
    return 0;
}

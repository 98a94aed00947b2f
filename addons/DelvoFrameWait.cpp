#include "DelvoFrameWait.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "ofxStreamMode.h"

namespace {

// The pace of a pass without new data: the frame period the generators ask for.
constexpr std::chrono::microseconds kIdleFramePeriod{1000000 / kStreamFps};

}  // namespace

void DelvoFrameWait::idle() { pace(); }

void DelvoFrameWait::next(xn::Context& context) {
    if (!findDepthNode(context)) {
        // Without a depth stream to follow, the other nodes (if any) are taken
        // as they come, at the frame period.
        context.WaitNoneUpdateAll();
        pace();
        return;
    }
    if (stoppedAtLastGood) {
        // The recording's other streams may still hold frames after the last
        // depth frame (the camera's last image comes after it in the file).
        context.WaitAnyUpdateAll();
        pace();
        return;
    }
    if (stalled && !depth.IsNewDataAvailable()) {
        context.WaitNoneUpdateAll();
        pace();
        return;
    }
    const XnStatus status = context.WaitOneUpdateAll(depth);
    if (status == XN_STATUS_OK) {
        stalled = false;
        framesSkipped = 0;
        lastPass = Clock::now();
        return;
    }
    recover(status);
}

void DelvoFrameWait::release() {
    depth.Release();
    player.Release();
}

bool DelvoFrameWait::findDepthNode(xn::Context& context) {
    if (depth.IsValid()) return true;
    if (context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth) != XN_STATUS_OK) return false;
    context.FindExistingNode(XN_NODE_TYPE_PLAYER, player);
    return true;
}

void DelvoFrameWait::recover(XnStatus status) {
    if (status == XN_STATUS_WAIT_DATA_TIMEOUT) {
        report(status, "the depth stream delivers no frames; waiting for it");
        stalled = true;
    } else if (status == XN_STATUS_EOF) {
        report(status, "the recording stays on its last frame");
        stoppedAtLastGood = true;
    } else if (player.IsValid() && depth.IsValid()) {
        const bool skipped = skipUnreadableFrame();
        report(status, skipped ? "skipping to the next readable frame" : "playback stays on the last good frame");
    } else {
        report(status, "trying again every frame");
    }
    pace();
}

// Seeks past the frame the wait could not read; every further failure skips one more.
bool DelvoFrameWait::skipUnreadableFrame() {
    XnUInt32 frames = 0;
    player.GetNumFrames(depth.GetName(), frames);
    ++framesSkipped;
    const XnUInt32 target = depth.GetFrameID() + framesSkipped + 1;
    if (target > frames ||
        player.SeekToFrame(depth.GetName(), static_cast<XnInt32>(target), XN_PLAYER_SEEK_SET) != XN_STATUS_OK) {
        stoppedAtLastGood = true;
        return false;
    }
    return true;
}

void DelvoFrameWait::report(XnStatus status, const char* outcome) {
    if (status == reported) return;
    reported = status;
    std::printf("%s failed: %s (%s); %s\n", "Sensor update", xnGetStatusString(status), source().c_str(), outcome);
    std::fflush(stdout);
}

std::string DelvoFrameWait::source() {
    if (player.IsValid()) {
        XnRecordMedium medium;
        XnChar file[XN_FILE_MAX_PATH] = {};
        if (player.GetSource(medium, file, sizeof(file)) == XN_STATUS_OK) return std::string("recording ") + file;
    }
    return depth.IsValid() ? std::string("depth node ") + depth.GetName() : std::string("no depth node");
}

void DelvoFrameWait::pace() {
    const Clock::time_point due = lastPass + kIdleFramePeriod;
    const Clock::time_point now = Clock::now();
    if (due > now) std::this_thread::sleep_until(due);
    lastPass = std::max(due, now);
}

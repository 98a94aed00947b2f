#pragma once

#include <XnCppWrapper.h>

#include <chrono>
#include <string>

// One main-loop pass per depth frame. Waits for the depth node's next frame and
// updates every node to its newest (the camera image too), so a camera that
// stops delivering does not hold the loop. When there is no depth data to wait
// for (no context, a depth stream that stopped, the end of a recording, a frame
// that cannot be read), the pass is paced to the stream's frame period instead
// of returning at once, and the cause is reported once. A recording frame that
// cannot be read is skipped: playback goes on at the next readable frame, or
// stays on the last good one when none follows.
class DelvoFrameWait {
public:
    // Without a context (its set-up failed): only the pacing.
    void idle();
    void next(xn::Context& context);
    // Drops the node references before the context shuts down.
    void release();

private:
    using Clock = std::chrono::steady_clock;

    bool findDepthNode(xn::Context& context);
    void recover(XnStatus status);
    bool skipUnreadableFrame();
    void report(XnStatus status, const char* outcome);
    std::string source();
    void pace();

    xn::DepthGenerator depth;
    xn::Player player;
    bool stalled = false;           // the last wait timed out: poll instead of blocking again
    bool stoppedAtLastGood = false; // nothing readable follows in the recording
    XnUInt32 framesSkipped = 0;     // unreadable frames passed over since the last good one
    XnStatus reported = XN_STATUS_OK;
    Clock::time_point lastPass{};
};

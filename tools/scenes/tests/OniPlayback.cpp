/*
 * Opens a recording as an OpenNI player and steps through its frames; the constructor's outcome
 * decides whether next() does anything.
 */
#include "OniPlayback.h"

namespace scenes::testing {

OniPlayback::OniPlayback(const std::string& path) {
    XnStatus status = context.Init();
    // Each step runs only if the one before succeeded, so error_ describes the first failure.
    if (status == XN_STATUS_OK) status = context.OpenFileRecording(path.c_str(), player);
    if (status == XN_STATUS_OK) status = player.SetRepeat(FALSE);
    if (status == XN_STATUS_OK) status = player.SetPlaybackSpeed(XN_PLAYBACK_SPEED_FASTEST);
    if (status == XN_STATUS_OK) status = context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth);
    if (status != XN_STATUS_OK) {
        error_ = xnGetStatusString(status);
        return;
    }
    // A missing image node is no error: it only makes next() wait for depth alone.
    hasImage_ = context.FindExistingNode(XN_NODE_TYPE_IMAGE, image) == XN_STATUS_OK;
    ok_ = true;
}

OniPlayback::~OniPlayback() {
    image.Release();
    depth.Release();
    player.Release();
    context.Release();
}

bool OniPlayback::next() {
    if (!ok_) return false;
    // Depth and image of a frame are stored one after the other: wait for both.
    return (hasImage_ ? context.WaitAndUpdateAll() : context.WaitOneUpdateAll(depth)) == XN_STATUS_OK;
}

int OniPlayback::width() {
    XnMapOutputMode mode{};
    depth.GetMapOutputMode(mode);
    return int(mode.nXRes);
}

}  // namespace scenes::testing

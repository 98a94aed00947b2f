#pragma once
// Test helper: plays an .oni file back through OpenNI, frame by frame, as fast as possible.
#include <XnCppWrapper.h>

#include <string>

namespace scenes::testing {

class OniPlayback {
public:
    // Opens the file with repeat off; error() tells why when it fails.
    explicit OniPlayback(const std::string& path);
    ~OniPlayback();

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    bool hasImage() const { return hasImage_; }

    // Advances to the next depth frame; false at the end of the recording.
    bool next();

    // The current frames. (No xn::*MetaData here: their constructors bind references to
    // misaligned members, which the undefined-behaviour sanitizer rejects.)
    const XnDepthPixel* depthMap() { return depth.GetDepthMap(); }
    XnDepthPixel depthAt(int x, int y) { return depthMap()[y * width() + x]; }
    size_t depthBytes() { return depth.GetDataSize(); }
    XnUInt32 frameId() { return depth.GetFrameID(); }
    XnUInt64 timestamp() { return depth.GetTimestamp(); }
    const XnUInt8* imageMap() { return image.GetImageMap(); }
    size_t imageBytes() { return image.GetDataSize(); }
    XnUInt32 imageFrameId() { return image.GetFrameID(); }
    int width();

    xn::Context context;
    xn::Player player;
    xn::DepthGenerator depth;
    xn::ImageGenerator image;

private:
    bool ok_ = false;
    bool hasImage_ = false;
    std::string error_;
};

}  // namespace scenes::testing

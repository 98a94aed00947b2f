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

    xn::Context context;
    xn::Player player;
    xn::DepthGenerator depth;
    xn::ImageGenerator image;
    xn::DepthMetaData depthMD;
    xn::ImageMetaData imageMD;

private:
    bool ok_ = false;
    bool hasImage_ = false;
    std::string error_;
};

}  // namespace scenes::testing

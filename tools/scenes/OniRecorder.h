#pragma once
// Writes synthetic depth (and colour) frames into an .oni recording through
// OpenNI's mock nodes and its own recorder, so that any OpenNI client plays
// them back like a sensor: same output mode, field of view and largest depth.
#include <cstdint>
#include <memory>
#include <string>

namespace scenes {

class OniRecorder {
public:
    struct Options {
        int width = 640, height = 480, fps = 30;
        uint16_t maxDepth = 10000;  // the device's largest depth; every written value must stay below it
        double fovH = 1.0144686, fovV = 0.7898090;  // radians
        bool withImage = true;
        // The frames are mirrored (as the depth node's mirror capability gives them);
        // the recorded nodes carry the mirror state, so playback reports IsMirrored().
        bool mirror = false;
    };

    // nullptr and a message on failure. OpenNI's module list must provide the
    // mock, codec and recorder modules (OPEN_NI_INSTALL_PATH).
    static std::unique_ptr<OniRecorder> open(const std::string& path, const Options& options,
                                             std::string* error);

    // depth: width*height values in mm (0 = no reading); rgb: width*height*3 bytes,
    // ignored (and may be null) without an image stream. Frames get ids 1, 2, ...
    // and timestamps one frame period apart.
    bool writeFrame(const uint16_t* depth, const uint8_t* rgb, std::string* error);

    // OpenNI's own real-world to projective conversion on the recorded depth node:
    // the very numbers a client computes on playback. xyz and out hold 3*count floats.
    bool realWorldToProjective(const float* xyz, int count, float* out, std::string* error);

    // Finishes the file; it is valid only after this. Without close() the
    // destructor removes the unfinished file.
    bool close(std::string* error);

    int framesWritten() const;
    static uint64_t timestampOfFrame(int frameId, int fps);  // microseconds

    ~OniRecorder();
    OniRecorder(const OniRecorder&) = delete;
    OniRecorder& operator=(const OniRecorder&) = delete;

private:
    struct Nodes;
    OniRecorder(const std::string& path, const Options& options, std::unique_ptr<Nodes> nodes);

    std::string path_;
    Options options_;
    std::unique_ptr<Nodes> nodes_;
    int framesWritten_ = 0;
};

}  // namespace scenes

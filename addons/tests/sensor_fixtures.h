#pragma once

// Helpers for the sensor-layer tests: console capture, scratch folders with
// OpenNI configurations and recordings, the working directory, and mock nodes
// with the properties a played-back sensor node carries.

#include "DelvoContext.h"
#include "OniRecorder.h"

#include <XnCppWrapper.h>
#include <XnPropNames.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sensortest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Everything written to standard output (printf, puts) between construction and finish().
class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        std::snprintf(path, sizeof(path), "/tmp/hp_sensor_stdout_XXXXXX");
        const int fd = mkstemp(path);
        saved = dup(STDOUT_FILENO);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~StdoutCapture() { finish(); }

    std::string finish() {
        if (saved >= 0) {
            fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            saved = -1;
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            captured = text.str();
            unlink(path);
        }
        return captured;
    }

private:
    char path[64];
    int saved = -1;
    std::string captured;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path) << content;
}

// A fresh folder under /tmp, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::snprintf(buffer, sizeof(buffer), "/tmp/hp_sensor_XXXXXX");
        dir = mkdtemp(buffer);
    }
    ~ScratchDir() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // An OpenNI configuration with the given production nodes; returns its path.
    std::string config(const std::string& name, const std::string& nodes) const {
        writeFile(path(name), "<OpenNI><ProductionNodes>" + nodes + "</ProductionNodes></OpenNI>\n");
        return path(name);
    }
    std::string recordingConfig(const std::string& name, const std::string& oni) const {
        return config(name, "<Recording file=\"" + oni + "\" playbackSpeed=\"0\" repeat=\"false\"/>");
    }

private:
    char buffer[64];
    std::string dir;
};

// Runs the rest of a scope in another working directory.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) {
        char buffer[4096];
        previous = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
        std::system(("mkdir -p '" + dir + "'").c_str());
        ok = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd() { (void)chdir(previous.c_str()); }
    bool ok = false;

private:
    std::string previous;
};

// Writes a recording of `frames` copies of one depth map (and camera image when
// the options ask for one). Returns OpenNI's complaint, empty on success.
inline std::string writeRecording(const std::string& oni, const scenes::OniRecorder::Options& options,
                                  const std::vector<uint16_t>& depth, const unsigned char* rgb = nullptr,
                                  int frames = 1) {
    std::string error;
    auto recorder = scenes::OniRecorder::open(oni, options, &error);
    if (!recorder) return error;
    for (int i = 0; i < frames; ++i) {
        if (!recorder->writeFrame(depth.data(), rgb, &error)) return error;
    }
    return recorder->close(&error) ? "" : error;
}

inline scenes::OniRecorder::Options depthOnly(uint16_t maxDepth = 10000) {
    scenes::OniRecorder::Options options;
    options.maxDepth = maxDepth;
    options.withImage = false;
    return options;
}

// Opens the context from the file without showing its console line.
inline bool openQuietly(DelvoContext& context, const std::string& file) {
    StdoutCapture quiet;
    return context.setupUsingXMLFile(file);
}

inline std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A mock node of 640x480 at 30 fps that the sensor layer finds like a device's.
template <typename Mock>
XnStatus createMockMap(xn::Context& context, Mock& mock, int bytesPerPixel) {
    XnStatus status = mock.Create(context);
    XnMapOutputMode mode = {kWidth, kHeight, 30};
    if (status == XN_STATUS_OK) status = mock.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 1);
    if (status == XN_STATUS_OK) status = mock.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(mode), &mode);
    if (status == XN_STATUS_OK) status = mock.SetMapOutputMode(mode);
    if (status == XN_STATUS_OK) status = mock.SetIntProperty(XN_PROP_BYTES_PER_PIXEL, bytesPerPixel);
    return status;
}

inline XnStatus createMockDepth(xn::Context& context, xn::MockDepthGenerator& mock, int deviceMaxDepth) {
    XnStatus status = createMockMap(context, mock, 2);
    if (status == XN_STATUS_OK) status = mock.SetIntProperty(XN_PROP_DEVICE_MAX_DEPTH, deviceMaxDepth);
    return status;
}

inline XnStatus createMockImage(xn::Context& context, xn::MockImageGenerator& mock) {
    return createMockMap(context, mock, 3);
}

}  // namespace sensortest

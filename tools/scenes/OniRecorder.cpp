/*
 * Writes depth frames, and colour frames if asked, to an OpenNI recording by feeding mock
 * generator nodes that a recorder is attached to. Opening sets up the whole chain, each written
 * frame loads the mock nodes and then triggers the recorder, and closing releases everything. The
 * file is kept only if close is called after at least one successful frame; otherwise it is
 * deleted. A null nodes_ marks the recording as closed, and the calls that need the nodes test it
 * first.
 */
#include "OniRecorder.h"

#include <XnCppWrapper.h>
#include <XnPropNames.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace scenes {

// Owns the OpenNI objects of one recording. The two vectors are working buffers for
// realWorldToProjective, kept here so that repeated calls can reuse their memory.
struct OniRecorder::Nodes {
    xn::Context context;
    xn::MockDepthGenerator depth;
    xn::MockImageGenerator image;
    xn::Recorder recorder;
    std::vector<XnPoint3D> pointsIn, pointsOut;

    // The recorder goes first, while the nodes it records still exist, and the context last,
    // because the others were created in it.
    ~Nodes() {
        recorder.Release();
        image.Release();
        depth.Release();
        context.Release();
    }
};

namespace {

// Here what is a noun phrase that reads well before " failed: "; error may be null when the caller
// wants no message.
bool check(XnStatus status, const std::string& what, std::string* error) {
    if (status == XN_STATUS_OK) return true;
    if (error) *error = what + " failed: " + xnGetStatusString(status);
    return false;
}

bool fail(const std::string& message, std::string* error) {
    if (error) *error = message;
    return false;
}

// The properties a map generator needs before the recorder accepts it.
bool describeMap(xn::MapGenerator& node, const XnMapOutputMode& mode, int bytesPerPixel, bool mirror, std::string* error) {
    // The single supported mode is declared before it is selected, and the mirror capability
    // before the mirror state. The chain stops at the first refusal, so the message names that
    // step.
    return check(node.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 1), "supported output mode count", error) &&
           check(node.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(mode), &mode), "supported output modes", error) &&
           check(node.SetMapOutputMode(mode), "output mode", error) &&
           check(node.SetIntProperty(XN_PROP_BYTES_PER_PIXEL, bytesPerPixel), "bytes per pixel", error) &&
           check(node.SetIntProperty(XN_CAPABILITY_MIRROR, 1), "mirror capability", error) &&
           check(node.SetIntProperty(XN_PROP_MIRROR, mirror ? 1 : 0), "mirror", error);
}

bool validOptions(const OniRecorder::Options& o, std::string* error) {
    // The limit of 4096 also keeps sizes within int: 4096 x 4096 pixels at 3 bytes each is
    // 50331648.
    if (o.width <= 0 || o.height <= 0 || o.width > 4096 || o.height > 4096)
        return fail("image size " + std::to_string(o.width) + "x" + std::to_string(o.height) + " is out of range", error);
    if (o.fps <= 0 || o.fps > 1000) return fail("frame rate " + std::to_string(o.fps) + " is out of range", error);
    if (o.maxDepth == 0) return fail("largest depth must be positive", error);
    // Written as a negated condition so that NaN, for which every comparison is false, is rejected
    // as well.
    if (!(o.fovH > 0 && o.fovH < M_PI && o.fovV > 0 && o.fovV < M_PI))
        return fail("field of view must lie between 0 and pi radians", error);
    return true;
}

}  // namespace

OniRecorder::OniRecorder(const std::string& path, const Options& options, std::unique_ptr<Nodes> nodes)
    : path_(path), options_(options), nodes_(std::move(nodes)) {}

// Returns null on any failure, and the local nodes pointer then releases whatever had been created
// so far. Options are checked before OpenNI is touched.
std::unique_ptr<OniRecorder> OniRecorder::open(const std::string& path, const Options& options, std::string* error) {
    if (!validOptions(options, error)) return nullptr;
    if (path.empty()) {
        fail("no recording path given", error);
        return nullptr;
    }
    auto nodes = std::make_unique<Nodes>();
    const XnMapOutputMode mode{XnUInt32(options.width), XnUInt32(options.height), XnUInt32(options.fps)};
    const XnFieldOfView fov{options.fovH, options.fovV};
    // The order matters, as each step uses the one before: the node needs the context, and its
    // properties need the node. The 2 is the size in bytes of a uint16_t depth value.
    if (!check(nodes->context.Init(), "OpenNI initialisation", error) ||
        !check(nodes->depth.Create(nodes->context, "Depth1"), "creating the mock depth node", error) ||
        !describeMap(nodes->depth, mode, 2, options.mirror, error) ||
        !check(nodes->depth.SetIntProperty(XN_PROP_DEVICE_MAX_DEPTH, options.maxDepth), "largest depth", error) ||
        !check(nodes->depth.SetGeneralProperty(XN_PROP_FIELD_OF_VIEW, sizeof(fov), &fov), "field of view", error))
        return nullptr;
    if (options.withImage) {
        // Only RGB24 is declared as supported, which matches the format selected below and the 3
        // bytes per pixel.
        XnSupportedPixelFormats formats{};
        formats.m_bRGB24 = TRUE;
        if (!check(nodes->image.Create(nodes->context, "Image1"), "creating the mock image node", error) ||
            !describeMap(nodes->image, mode, 3, options.mirror, error) ||
            !check(nodes->image.SetGeneralProperty(XN_PROP_SUPPORTED_PIXEL_FORMATS, sizeof(formats), &formats),
                   "supported pixel formats", error) ||
            !check(nodes->image.SetPixelFormat(XN_PIXEL_FORMAT_RGB24), "pixel format", error))
            return nullptr;
    }
    // The recorder joins last, when the nodes are fully described. 16Z is lossless, so depth
    // values come back exactly; the JPEG used for colour is not.
    if (!check(nodes->recorder.Create(nodes->context), "creating the recorder", error) ||
        !check(nodes->recorder.SetDestination(XN_RECORD_MEDIUM_FILE, path.c_str()), "opening " + path, error) ||
        !check(nodes->recorder.AddNodeToRecording(nodes->depth, XN_CODEC_16Z), "recording the depth node", error))
        return nullptr;
    if (options.withImage &&
        !check(nodes->recorder.AddNodeToRecording(nodes->image, XN_CODEC_JPEG), "recording the image node", error))
        return nullptr;
    return std::unique_ptr<OniRecorder>(new OniRecorder(path, options, std::move(nodes)));
}

// Frame ids start at 1, so the first frame is at time 0. The frame period is cut to whole
// microseconds: at 30 fps it is 33333, which puts frame 31 at 999990 rather than 1000000.
uint64_t OniRecorder::timestampOfFrame(int frameId, int fps) {
    return uint64_t(frameId - 1) * uint64_t(1000000 / fps);
}

// The arguments are checked in full before any node is touched, so a frame refused for its
// contents leaves the recording as it was. Depth is in mm, row by row, width x height values.
bool OniRecorder::writeFrame(const uint16_t* depth, const uint8_t* rgb, std::string* error) {
    if (!nodes_) return fail("the recording is already closed", error);
    if (!depth) return fail("no depth map given", error);
    if (options_.withImage && !rgb) return fail("no colour image given for a recording with an image stream", error);
    const int pixels = options_.width * options_.height;
    for (int i = 0; i < pixels; ++i) {
        // The limit itself is excluded: with maxDepth 10000, a depth of 9999 passes and 10000 is
        // refused. In the message, index 1000 at width 640 becomes pixel (360, 1).
        if (depth[i] >= options_.maxDepth)
            return fail("depth " + std::to_string(depth[i]) + " mm at pixel (" + std::to_string(i % options_.width) + ", " +
                            std::to_string(i / options_.width) + ") is not below the largest depth " +
                            std::to_string(options_.maxDepth) + " mm",
                        error);
    }
    // Derived from the count of completed frames, which grows only after Record succeeds, so a
    // failed frame's id is used again by the next attempt. Both streams get the same id and
    // timestamp.
    const XnUInt32 frameId = XnUInt32(framesWritten_ + 1);
    const XnUInt64 timestamp = timestampOfFrame(int(frameId), options_.fps);
    if (!check(nodes_->depth.SetData(frameId, timestamp, XnUInt32(pixels * sizeof(uint16_t)), depth), "depth frame", error))
        return false;
    if (options_.withImage &&
        !check(nodes_->image.SetData(frameId, timestamp, XnUInt32(pixels * 3), rgb), "image frame", error))
        return false;
    // Must follow both SetData calls, because the recorder takes the data the nodes hold at this
    // moment.
    if (!check(nodes_->recorder.Record(), "recording frame " + std::to_string(frameId), error)) return false;
    ++framesWritten_;
    return true;
}

// Converts count packed x, y, z triples using the depth node, so the result follows the field of
// view and image size given to open. It works only while the recording is open. The input is
// copied before any output is written, so out may be the same array as xyz.
bool OniRecorder::realWorldToProjective(const float* xyz, int count, float* out, std::string* error) {
    if (!nodes_) return fail("the recording is already closed", error);
    if (count < 0 || (count > 0 && (!xyz || !out))) return fail("no points given", error);
    // Zero points succeed even with null pointers.
    if (count == 0) return true;
    nodes_->pointsIn.resize(size_t(count));
    nodes_->pointsOut.resize(size_t(count));
    for (int i = 0; i < count; ++i) nodes_->pointsIn[size_t(i)] = XnPoint3D{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
    if (!check(nodes_->depth.ConvertRealWorldToProjective(XnUInt32(count), nodes_->pointsIn.data(), nodes_->pointsOut.data()),
               "real world to projective conversion", error))
        return false;
    for (int i = 0; i < count; ++i) {
        const XnPoint3D& p = nodes_->pointsOut[size_t(i)];
        out[3 * i] = p.X;
        out[3 * i + 1] = p.Y;
        out[3 * i + 2] = p.Z;
    }
    return true;
}

// Succeeds once at most; a second call reports that the recording is already closed. Closing
// without a single frame counts as a failure and leaves no file behind.
bool OniRecorder::close(std::string* error) {
    if (!nodes_) return fail("the recording is already closed", error);
    if (framesWritten_ == 0) {
        // The nodes are released before the removal so that the recorder has let go of the file.
        nodes_.reset();
        std::remove(path_.c_str());
        return fail("no frame was written to " + path_, error);
    }
    nodes_.reset();
    return true;
}

int OniRecorder::framesWritten() const { return framesWritten_; }

// Reached with nodes_ still set only when close was not called. The recording is then treated as
// abandoned and its file deleted, even if frames were written.
OniRecorder::~OniRecorder() {
    if (!nodes_) return;
    nodes_.reset();
    std::remove(path_.c_str());
}

}  // namespace scenes

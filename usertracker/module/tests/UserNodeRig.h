#pragma once
// A user node of this module opened the way OpenNI clients open one: over a mock
// depth node fed frame by frame, or over a recording played back from an XML file.
#include <XnCppWrapper.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace usertracker_module_test {

// Context with a 640x480 mock depth node (Kinect field of view, largest depth
// 10000) and a user node created over it.
struct MockDepthRig {
    xn::Context context;
    xn::MockDepthGenerator depth;
    xn::UserGenerator user;
    XnUInt32 frames = 0;

    // Empty on success, else what failed.
    std::string open(XnUInt32 width = 640, XnUInt32 height = 480);
    // Hands one depth frame to the mock node and waits until the user node took it.
    XnStatus push(const std::vector<uint16_t>& depth);
};

// Context initialised from an XML file naming a recording, a depth node and
// (optionally) a configured user node; the recording plays once, as fast as possible.
struct PlaybackRig {
    xn::Context context;
    xn::ScriptNode script;
    xn::Player player;
    xn::DepthGenerator depth;
    xn::UserGenerator user;

    // userNode: the <Node type="User">...</Node> element, or empty for none (the
    // user node is then created with UserGenerator::Create). Empty on success.
    std::string open(const std::string& recording, const std::string& userNode = "");
    // Waits for the next frame; false at the end of the recording.
    bool next();
};

// The label map GetUserPixels hands out, read through OpenNI's C interface: its
// C++ meta-data classes bind misaligned references into packed structures.
struct LabelMap {
    XnStatus status = XN_STATUS_ERROR;
    XnUInt32 width = 0, height = 0, frameId = 0, dataSize = 0, fps = 0;
    bool isNew = false;
    const XnLabel* data = nullptr;

    std::size_t pixels() const { return static_cast<std::size_t>(width) * height; }
    std::size_t count(XnLabel label) const;
    std::size_t labelled() const { return pixels() - count(0); }
};
LabelMap userPixels(xn::UserGenerator& user, XnUserID id);

// Makes programs started from now on (OpenNI's tools and samples) preload the
// sanitizer runtimes that a sanitized build of the module needs; nothing otherwise.
void preloadSanitizerRuntimes();

// Path of a scene generated into HP_SCENES_DIR, e.g. scenePath("walk_in") + ".oni".
std::string scenePath(const std::string& name);

// Writes text into a fresh file under the system's temporary folder; returns its path.
std::string writeTempFile(const std::string& name, const std::string& text);

// InitFromXmlFile on an XML text; the status and OpenNI's text of it.
XnStatus initFromXml(const std::string& xml, xn::Context& context, xn::ScriptNode& script);

}  // namespace usertracker_module_test

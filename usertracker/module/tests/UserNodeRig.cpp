/*
 * Builds an OpenNI context with a depth source and a user node, and steps it one frame at a time.
 * The mock rig is fed through push(), the playback rig reads a recording through next(), and both
 * wait on the user node so that its results belong to the frame just delivered. In either rig
 * open() must succeed first; it stops at the first failing step it checks and returns that step's
 * name with OpenNI's status text. The remaining helpers read label maps, build paths and prepare
 * the environment of child programs.
 */
#include "UserNodeRig.h"

#include <XnPropNames.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace usertracker_module_test {

namespace {

std::string failed(const char* what, XnStatus status) {
    return std::string(what) + ": " + xnGetStatusString(status);
}

}  // namespace

std::string MockDepthRig::open(XnUInt32 width, XnUInt32 height) {
    XnStatus status = context.Init();
    if (status != XN_STATUS_OK) return failed("Init", status);
    status = depth.Create(context, "MockDepth");
    if (status != XN_STATUS_OK) return failed("mock depth", status);
    // The mock node has no device behind it, so its single mode, at 30 frames a second, is
    // declared as supported before it is selected.
    XnMapOutputMode mode{width, height, 30};
    depth.SetIntProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES_COUNT, 1);
    depth.SetGeneralProperty(XN_PROP_SUPPORTED_MAP_OUTPUT_MODES, sizeof(mode), &mode);
    status = depth.SetMapOutputMode(mode);
    if (status != XN_STATUS_OK) return failed("output mode", status);
    depth.SetIntProperty(XN_PROP_DEVICE_MAX_DEPTH, 10000);
    // Radians, horizontal then vertical: about 58.1 by 45.3 degrees.
    XnFieldOfView fov{1.0144686, 0.7898090};
    depth.SetGeneralProperty(XN_PROP_FIELD_OF_VIEW, sizeof(fov), &fov);
    status = user.Create(context);
    if (status != XN_STATUS_OK) return failed("user node", status);
    // Comes last so that both the depth node and the user node exist when generation starts.
    status = context.StartGeneratingAll();
    if (status != XN_STATUS_OK) return failed("start", status);
    return {};
}

XnStatus MockDepthRig::push(const std::vector<uint16_t>& frame) {
    ++frames;
    // Frame ids start at 1 and timestamps are microseconds at 30 frames a second: frame 3 gets
    // 99999. The ull suffix makes the product 64 bits wide; in 32 bits it would wrap from frame
    // 128851 on. The size is in bytes, 614400 for 640x480.
    const XnStatus status = depth.SetData(frames, frames * 33333ull,
                                          static_cast<XnUInt32>(frame.size() * sizeof(uint16_t)), frame.data());
    if (status != XN_STATUS_OK) return status;
    return context.WaitOneUpdateAll(user);
}

std::string PlaybackRig::open(const std::string& recording, const std::string& userNode) {
    const std::string xml = "<OpenNI><Log writeToConsole=\"false\"/><ProductionNodes>"
                            "<Recording file=\"" + recording + "\" playbackSpeed=\"0\"/>"
                            "<Node type=\"Depth\"/>" + userNode + "</ProductionNodes></OpenNI>";
    XnStatus status = initFromXml(xml, context, script);
    if (status != XN_STATUS_OK) return failed("InitFromXmlFile", status);
    status = context.FindExistingNode(XN_NODE_TYPE_PLAYER, player);
    if (status != XN_STATUS_OK) return failed("player", status);
    // A repeating player would never reach an end, and loops that run until next() is false would
    // not finish.
    player.SetRepeat(FALSE);
    status = context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth);
    if (status != XN_STATUS_OK) return failed("depth node", status);
    // A user node configured in the XML is used as it is; creating another would ignore that
    // configuration.
    if (context.FindExistingNode(XN_NODE_TYPE_USER, user) != XN_STATUS_OK) {
        status = user.Create(context);
        if (status != XN_STATUS_OK) return failed("user node", status);
    }
    return {};
}

bool PlaybackRig::next() {
    // Any failing status gives false, not only the end of the recording.
    return context.WaitOneUpdateAll(user) == XN_STATUS_OK;
}

std::size_t LabelMap::count(XnLabel label) const {
    return data == nullptr ? 0 : static_cast<std::size_t>(std::count(data, data + pixels(), label));
}

LabelMap userPixels(xn::UserGenerator& user, XnUserID id) {
    XnOutputMetaData output{};
    XnMapMetaData map{};
    // The three structures are chained by pointer, and the call fills the map and output parts
    // through the scene, so they must be linked beforehand.
    map.pOutput = &output;
    XnSceneMetaData scene{};
    scene.pMap = &map;
    LabelMap labels;
    labels.status = xnGetUserPixels(user.GetHandle(), id, &scene);
    labels.width = map.Res.X;
    labels.height = map.Res.Y;
    labels.frameId = output.nFrameID;
    labels.dataSize = output.nDataSize;
    labels.fps = map.nFPS;
    labels.isNew = output.bIsNew != FALSE;
    // Only the pointer is taken over; the LabelMap does not own the labels.
    labels.data = scene.pData;
    return labels;
}

void preloadSanitizerRuntimes() {
#ifdef HP_SANITIZER_RUNTIMES
    // Replaces an existing LD_PRELOAD, while the 0 below keeps ASAN_OPTIONS if the caller has set
    // it.
    setenv("LD_PRELOAD", HP_SANITIZER_RUNTIMES, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);  // those programs are not ours to check
#endif
}

std::string scenePath(const std::string& name) {
    const char* dir = std::getenv("HP_SCENES_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

std::string writeTempFile(const std::string& name, const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps test programs running side by side apart; within one process the same
    // name overwrites the earlier file.
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/usertracker_module_" +
                             std::to_string(getpid()) + "_" + name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
}

XnStatus initFromXml(const std::string& xml, xn::Context& context, xn::ScriptNode& script) {
    const std::string path = writeTempFile("config.xml", xml);
    xn::EnumerationErrors errors;
    const XnStatus status = context.InitFromXmlFile(path.c_str(), script, &errors);
    std::remove(path.c_str());
    return status;
}

}  // namespace usertracker_module_test

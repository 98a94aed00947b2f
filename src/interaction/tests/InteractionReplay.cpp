/*
 * Feeds a recording through the sensor classes and a PointerSteering and stores each decision with
 * the matching truth. replay() reads the truth first, since its last frame id bounds the loop,
 * then writes a temporary configuration, sets up the context, the depth and the user generator in
 * that order, and deletes the configuration. Each new depth frame then yields one ReplayFrame: the
 * body is read if a user is chosen, passed to the steering and copied beside its output.
 */
#include "InteractionReplay.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DelvoContext.h"
#include "GroundTruth.h"
#include "HandPointer.h"
#include "OpenNIBody.h"
#include "ofxDepthGenerator.h"
#include "ofxUserGenerator.h"

namespace interactiontest {

namespace {

// A configuration that plays the recording once, as fast as it is read.
std::string writeConfig(const std::string& oni) {
    // mkdtemp fills in the X's in place, so this has to be a writable array; each run gets a
    // directory of its own.
    char dir[] = "/tmp/hp_interaction_XXXXXX";
    if (!mkdtemp(dir)) return "";
    const std::string path = std::string(dir) + "/config.xml";
    std::ofstream(path) << "<OpenNI><ProductionNodes><Recording file=\"" << oni
                        << "\" playbackSpeed=\"0\" repeat=\"false\"/></ProductionNodes></OpenNI>\n";
    return path;
}

void removeConfig(const std::string& path) {
    // The file goes first, as rmdir takes only an empty directory.
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

ArmJoints trueArm(const scenes::PersonTruth& p, scenes::Joint shoulder, scenes::Joint elbow, scenes::Joint hand) {
    ArmJoints arm;
    const auto set = [](ofPoint& point, const scenes::Vec3& v) { point.set(v.x, v.y, v.z); };
    set(arm.shoulder, p.joints[shoulder].real);
    set(arm.elbow, p.joints[elbow].real);
    set(arm.hand, p.joints[hand].real);
    arm.located = arm.elbowLocated = true;
    arm.handConfidence = 1;
    return arm;
}

void addTruth(const scenes::TruthFrame& truth, ReplayFrame& frame) {
    // A frame without persons keeps truthKnown false.
    if (truth.persons.empty()) return;
    const scenes::PersonTruth& p = truth.persons.front();
    BodyFrame body;
    body.left = trueArm(p, scenes::kLeftShoulder, scenes::kLeftElbow, scenes::kLeftHand);
    body.right = trueArm(p, scenes::kRightShoulder, scenes::kRightElbow, scenes::kRightHand);
    // One sign serves both hands, so their offsets share the user's frame.
    const float right = userRightSign(body, -1);
    frame.truthKnown = true;
    frame.trueLeft = handOffset(body.left, right);
    frame.trueRight = handOffset(body.right, right);
    frame.trueArmLength = armLength(body.right);
}

}  // namespace

std::string scenePath(const std::string& name, const std::string& extension) {
    const char* dir = std::getenv("HP_SCENES_DIR");
    return std::string(dir ? dir : HP_SCENES_DIR) + "/" + name + extension;
}

bool replay(const std::string& oni, const std::string& truthPath, const InteractionSettings& settings,
            const ScreenRect& monitor, std::vector<ReplayFrame>& frames, std::string& error) {
    std::vector<scenes::TruthFrame> truth;
    if (!scenes::readTruthFile(truthPath, &truth, &error)) return false;
    const std::string config = writeConfig(oni);
    DelvoContext context;
    ofxDepthGenerator depth;
    ofxUserGenerator user;
    const bool ok = context.setupUsingXMLFile(config) && depth.setup(&context) && user.setup(&context, &depth);
    removeConfig(config);
    if (!ok) {
        error = "cannot play " + oni;
        return false;
    }
    PointerSteering steering(settings);
    BodyFrame body;
    frames.clear();
    const int lastFrame = truth.back().frameId;
    int frameId = 0;
    // An update need not bring a new frame, so attempts are bounded as well: with a last frame of
    // 300 the loop gives up after 1200.
    for (int wait = 0; wait < 4 * lastFrame && frameId < lastFrame; ++wait) {
        context.update();
        user.update();
        const int id = static_cast<int>(depth.getXnDepthGenerator().GetFrameID());
        if (id == frameId) continue;
        frameId = id;
        const double time = depthFrameTime(depth.getXnDepthGenerator());
        const int chosen = chooseTrackedUser(user);
        // The body outlives the iteration, so tracked is cleared first; otherwise a frame without
        // a chosen user would steer with the previous arms.
        body.tracked = false;
        body.time = time;
        if (chosen >= 0) readBodyFrame(*user.getXnUserGenerator(), user.getTrackedUser(chosen)->id, time, body);
        ReplayFrame frame;
        frame.frameId = id;
        frame.time = time;
        frame.out = steering.update(body, monitor);
        frame.body = body;
        // Frame ids count from 1 and the list from 0, so frame 1 takes truth[0]; an id outside the
        // list leaves the truth unknown.
        if (id >= 1 && id <= static_cast<int>(truth.size())) addTruth(truth[id - 1], frame);
        frames.push_back(frame);
    }
    return true;
}

}  // namespace interactiontest

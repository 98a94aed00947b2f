/*
 * Plays a recording through OpenNI frame by frame and returns what the user node reported and what
 * each update cost. play() writes a small configuration, opens the recording with it, optionally
 * creates the user node and registers the callbacks, then steps the depth node until the recording
 * ends. The callbacks run the calibration flow and share one Flow with play(), which also collects
 * the lost users. Within a frame the order matters: counters are read around the update and the
 * queries, and the observer and the record come after.
 */
#include "Playback.h"

#include <XnCppWrapper.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "AllocationCounter.h"
#include "Platform.h"

namespace bench {
namespace {

// Counts the CPU time of the calling thread alone: time spent waiting, or work done on other
// threads, does not show in it.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The program's flow: a new user is calibrated at once (or, when the node wants the
// calibration pose first, once the pose is detected); success starts tracking,
// failure starts over. The callbacks go through OpenNI's C interface: the C++
// wrapper builds a node object for every event it delivers, and that object's
// allocations are the wrapper's, not the module's, which is what is counted here.
struct Flow {
    // Points to play()'s vector, which is cleared before each update, so it holds the ids lost in
    // the current frame.
    std::vector<uint32_t>* lost = nullptr;
    bool needsPose = false;
    XnChar pose[20] = "";

    // Entered for a new user and again after a failed calibration, so a user is retried until a
    // calibration succeeds or the user is lost.
    void startOver(XnNodeHandle user, XnUserID id) const {
        if (needsPose) xnStartPoseDetection(user, pose, id);
        else xnRequestSkeletonCalibration(user, id, TRUE);
    }
};

void XN_CALLBACK_TYPE onNewUser(XnNodeHandle user, XnUserID id, void* cookie) {
    static_cast<Flow*>(cookie)->startOver(user, id);
}
void XN_CALLBACK_TYPE onLostUser(XnNodeHandle, XnUserID id, void* cookie) {
    static_cast<Flow*>(cookie)->lost->push_back(id);
}
void XN_CALLBACK_TYPE onPoseDetected(XnNodeHandle user, const XnChar*, XnUserID id, void*) {
    // The pose search ends before calibration is requested; if that calibration fails, startOver
    // begins the search again.
    xnStopPoseDetection(user, id);
    xnRequestSkeletonCalibration(user, id, TRUE);
}
void XN_CALLBACK_TYPE onCalibrationComplete(XnNodeHandle user, XnUserID id, XnCalibrationStatus status,
                                            void* cookie) {
    if (status == XN_CALIBRATION_STATUS_OK) xnStartSkeletonTracking(user, id);
    else static_cast<Flow*>(cookie)->startOver(user, id);
}

// The order fixes the joint index used throughout the benchmark: the head is 0, the left hand 5,
// the right hand 8. Report.cpp's names and RealFrames.cpp's constants must follow it.
const XnSkeletonJoint kOpenNIJoints[kJoints] = {
    XN_SKEL_HEAD, XN_SKEL_NECK, XN_SKEL_TORSO,
    XN_SKEL_LEFT_SHOULDER, XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND,
    XN_SKEL_RIGHT_SHOULDER, XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND,
    XN_SKEL_LEFT_HIP, XN_SKEL_LEFT_KNEE, XN_SKEL_LEFT_FOOT,
    XN_SKEL_RIGHT_HIP, XN_SKEL_RIGHT_KNEE, XN_SKEL_RIGHT_FOOT};

std::string failed(const char* what, XnStatus status) { return std::string(what) + ": " + xnGetStatusString(status); }

}  // namespace

PlaybackResult play(const std::string& recording, bool withUsers, const PixelObserver& observe) {
    PlaybackResult result;
    // The configuration is this play's own: two benchmarks (or two plays) of one
    // recording at once must not write and remove each other's.
    static std::atomic<int> plays{0};
    const std::string xmlPath = temporaryPath("play-" + std::to_string(plays++) + ".xml");
    if (std::FILE* f = std::fopen(xmlPath.c_str(), "w")) {
        // Playback speed 0 is OpenNI's fastest setting: frames come as soon as they are asked for,
        // not at the recorded rate.
        std::fprintf(f,
                     "<OpenNI><ProductionNodes><Recording file=\"%s\" playbackSpeed=\"0\"/>"
                     "<Node type=\"Depth\"/></ProductionNodes></OpenNI>\n",
                     recording.c_str());
        std::fclose(f);
    } else {
        result.error = "cannot write " + xmlPath;
        return result;
    }
    xn::Context context;
    xn::ScriptNode script;
    XnStatus status = context.InitFromXmlFile(xmlPath.c_str(), script, nullptr);
    // The file has served its purpose once the context is built; removing it ahead of the status
    // check covers the failure path too.
    std::remove(xmlPath.c_str());
    if (status != XN_STATUS_OK) {
        result.error = failed("InitFromXmlFile", status);
        return result;
    }
    xn::Player player;
    xn::DepthGenerator depth;
    context.FindExistingNode(XN_NODE_TYPE_PLAYER, player);
    // With repeat on, the player would start again at the end and the frame loop would record
    // frames twice.
    player.SetRepeat(FALSE);
    if ((status = context.FindExistingNode(XN_NODE_TYPE_DEPTH, depth)) != XN_STATUS_OK) {
        result.error = failed("FindExistingNode(depth)", status);
        return result;
    }
    xn::UserGenerator user;
    std::vector<uint32_t> lost;
    Flow flow{&lost};
    if (withUsers) {
        if ((status = user.Create(context)) != XN_STATUS_OK) {
            result.error = failed("UserGenerator::Create", status);
            return result;
        }
        XnCallbackHandle h1, h2, h3;
        xnRegisterUserCallbacks(user.GetHandle(), onNewUser, onLostUser, &flow, &h1);
        xnRegisterToCalibrationComplete(user.GetHandle(), onCalibrationComplete, &flow, &h2);
        user.GetSkeletonCap().SetSkeletonProfile(XN_SKEL_PROFILE_ALL);
        // Filled in after the callbacks are registered, which works because they hold a pointer to
        // flow and no frame is generated before StartGeneratingAll.
        flow.needsPose = user.GetSkeletonCap().NeedPoseForCalibration();
        if (flow.needsPose) {
            if (!user.IsCapabilitySupported(XN_CAPABILITY_POSE_DETECTION)) {
                result.error = "the user node wants a calibration pose but cannot detect poses";
                return result;
            }
            user.GetSkeletonCap().GetCalibrationPose(flow.pose);
            xnRegisterToPoseDetected(user.GetHandle(), onPoseDetected, &flow, &h3);
        }
    }
    context.StartGeneratingAll();

    XnUInt32 frames = 0;
    player.GetNumFrames(depth.GetName(), frames);
    result.frames.reserve(frames + 1);
    XnUInt32 lastId = 0;
    XnUserID ids[32];
    std::array<UserSample, 32> samples;
    // One capability wrapper for the whole run: each GetSkeletonCap() builds a new one.
    xn::SkeletonCapability skeleton = user.GetSkeletonCap();
    // onLostUser appends during the measured update; room reserved here keeps up to 64 events in a
    // frame from adding allocations of the benchmark's own.
    lost.reserve(64);
    xn::SceneMetaData scene;
    // The break below is the normal way out; the bound, ten frames past the announced count, stops
    // a player that keeps delivering.
    for (XnUInt32 guard = 0; guard < frames + 10; ++guard) {
        lost.clear();
        const long allocBefore = hp::allocationCount();
        const double before = threadCpuMs();
        status = context.WaitOneUpdateAll(depth);
        // Taken right after the update, so cpuMs leaves out the queries, while the allocation
        // count runs on until they are done.
        const double cpu = threadCpuMs() - before;
        // An update that fails or brings no new depth frame marks the end of the recording.
        if (status != XN_STATUS_OK || depth.GetFrameID() == lastId) break;
        lastId = depth.GetFrameID();
        // Queries as a client makes them, into fixed storage, so that only the
        // module's and OpenNI's allocations are counted.
        int userCount = 0;
        if (withUsers) {
            // Capacity on the way in, number of users on the way out.
            XnUInt16 n = 32;
            user.GetUsers(ids, n);
            for (XnUInt16 k = 0; k < n; ++k) {
                UserSample& s = samples[userCount++];
                s = UserSample{};
                s.id = ids[k];
                s.tracking = skeleton.IsTracking(ids[k]);
                XnPoint3D com{};
                user.GetCoM(ids[k], com);
                s.com[0] = com.X;
                s.com[1] = com.Y;
                s.com[2] = com.Z;
                // A user without a skeleton keeps the zero joints and zero confidences of the
                // fresh sample.
                if (!s.tracking) continue;
                for (int j = 0; j < kJoints; ++j) {
                    XnSkeletonJointPosition p{};
                    skeleton.GetSkeletonJointPosition(ids[k], kOpenNIJoints[j], p);
                    s.joints[j] = {p.position.X, p.position.Y, p.position.Z};
                    s.confidence[j] = p.fConfidence;
                }
            }
        }
        // Must come before the observer and the record, whose vectors allocate.
        const uint64_t allocations = hp::allocationCount() - allocBefore;
        if (observe) {
            FramePixels pixels;
            // The record is pushed after the observer has run, so the current size is the index
            // this frame will get.
            pixels.frameIndex = result.frames.size();
            pixels.frameId = lastId;
            XnMapOutputMode mode{};
            depth.GetMapOutputMode(mode);
            pixels.width = static_cast<int>(mode.nXRes);
            pixels.height = static_cast<int>(mode.nYRes);
            pixels.depth = depth.GetDepthMap();
            // User 0 asks for the label map of all users; when the call fails, users stays null.
            if (withUsers && user.GetUserPixels(0, scene) == XN_STATUS_OK) pixels.users = scene.Data();
            observe(pixels);
        }
        FrameRecord record;
        record.frameId = lastId;
        record.cpuMs = cpu;
        record.allocations = allocations;
        record.users.assign(samples.begin(), samples.begin() + userCount);
        // Copied rather than moved, so that lost keeps its reserved storage for the next frame.
        record.lost = lost;
        result.frames.push_back(std::move(record));
    }
    return result;
}

}  // namespace bench

// A person in a generated scene, played back through OpenNI into our tracking
// module: the calibration flow's lines, the binding to slot 0, and the limbs in
// depth-image pixels against the scene's ground truth.
#include "test_user_support.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofGraphics.h"

namespace {

using sensortest::ScratchDir;
using sensortest::StdoutCapture;
using usertest::Rig;

using usertest::kGreen;
using usertest::kRed;
const std::string kSuccessLine = "+++++++++++++++++++++++ Succesfully tracked user: ";

// Plays the whole scene; calls check(frameId) once for every new depth frame.
// A wait returns for each stream, so a depth frame can take more than one.
template <typename Check>
std::string playScene(Rig& rig, const std::string& scene, const std::string& extraNodes, int lastFrame, Check check) {
    ScratchDir dir;
    std::string out;
    const std::string oni = usertest::scenePath(scene, ".oni");
    EXPECT_TRUE(rig.setup(usertest::recordingConfig(dir, scene + ".xml", oni, extraNodes), &out)) << out;
    std::string console;
    XnUInt32 last = 0;
    for (int wait = 0; wait < 4 * lastFrame && static_cast<int>(last) < lastFrame; ++wait) {
        {
            StdoutCapture capture;  // only around the frame, so that failures show
            rig.frame();
            console += capture.finish();
        }
        const XnUInt32 id = rig.frameId();
        if (id == last) continue;
        last = id;
        check(id);
    }
    EXPECT_EQ(static_cast<int>(last), lastFrame) << "the whole scene played";
    return console;
}

// Joints whose projected position the module places reliably in this scene;
// arms pointing at the sensor are foreshortened, and the module's accuracy is
// left to its own tests.
bool isCoreJoint(XnSkeletonJoint joint) {
    return joint == XN_SKEL_HEAD || joint == XN_SKEL_TORSO || joint == XN_SKEL_LEFT_HIP || joint == XN_SKEL_RIGHT_HIP;
}

// The limbs of a record, as a copy to compare with later.
std::vector<ofxLimb> limbsOf(ofxTrackedUser& slot) {
    std::vector<ofxLimb> limbs;
    for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) limbs.push_back(*slot.limb(l));
    return limbs;
}

// Every found limb holds the skeleton's joints as the depth node projects them,
// and a limb is found exactly when both joints reach the confidence threshold;
// a limb not found keeps the points it held before the refresh. Returns how
// many limbs were not found.
int expectLimbsFromSkeleton(Rig& rig, ofxTrackedUser& slot, const std::vector<ofxLimb>& before, XnUInt32 frame) {
    xn::SkeletonCapability skeleton = rig.user.getXnUserGenerator()->GetSkeletonCap();
    int notFound = 0;
    for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
        const ofxLimb& limb = *slot.limb(l);
        XnSkeletonJointPosition a{}, b{};
        skeleton.GetSkeletonJointPosition(slot.id, limb.startJoint, a);
        skeleton.GetSkeletonJointPosition(slot.id, limb.endJoint, b);
        const bool confident = a.fConfidence >= kJointConfidenceThreshold && b.fConfidence >= kJointConfidenceThreshold;
        EXPECT_EQ(limb.found, confident) << "limb " << l << " frame " << frame;
        if (!confident) {
            ++notFound;
            const ofxLimb& kept = before[l];
            EXPECT_TRUE(limb.begin.x == kept.begin.x && limb.begin.y == kept.begin.y && limb.begin.z == kept.begin.z &&
                        limb.end.x == kept.end.x && limb.end.y == kept.end.y && limb.end.z == kept.end.z)
                << "limb " << l << " frame " << frame << " keeps its points";
            continue;
        }
        XnPoint3D p[2] = {a.position, b.position};
        rig.depth.getXnDepthGenerator().ConvertRealWorldToProjective(2, p, p);
        EXPECT_EQ(limb.begin.x, p[0].X);
        EXPECT_EQ(limb.begin.y, p[0].Y);
        EXPECT_EQ(limb.begin.z, p[0].Z);
        EXPECT_EQ(limb.end.x, p[1].X);
        EXPECT_EQ(limb.end.y, p[1].Y);
        EXPECT_EQ(limb.end.z, p[1].Z);
    }
    return notFound;
}

TEST(UserTracking, PersonWalkingInIsCalibratedTrackedAndBoundToSlotZero) {
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth("walk_in_point", &truth));
    Rig rig;
    int trackedFrames = 0;
    double errorSum = 0;
    int errorCount = 0, coreCount = 0, coreNear = 0;
    std::vector<ofxLimb> before;
    const std::string out = playScene(rig, "walk_in_point", "", usertest::lastFrameId(truth), [&](XnUInt32 frame) {
        ofxTrackedUser* slot = rig.user.getTrackedUser(0);
        ASSERT_NE(slot, nullptr);
        if (before.empty()) before = limbsOf(*slot);
        EXPECT_EQ(rig.user.foundUser, slot->isTracked) << "one person: slot 0 or nobody";
        if (!slot->isTracked) return;
        ++trackedFrames;
        ASSERT_EQ(slot->id, 1u);
        expectLimbsFromSkeleton(rig, *slot, before, frame);
        before = limbsOf(*slot);

        const scenes::TruthFrame* t = usertest::truthFrame(truth, static_cast<int>(frame));
        ASSERT_NE(t, nullptr) << frame;
        const scenes::PersonTruth* person = usertest::truthPerson(*t, 1);
        ASSERT_NE(person, nullptr) << frame;
        for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
            const ofxLimb& limb = *slot->limb(l);
            if (!limb.found) continue;
            const std::pair<XnSkeletonJoint, const ofPoint*> ends[] = {{limb.startJoint, &limb.begin},
                                                                       {limb.endJoint, &limb.end}};
            for (const auto& [joint, point] : ends) {
                const scenes::Joint truthJoint = usertest::sceneJoint(joint);
                ASSERT_LT(truthJoint, scenes::kJointCount) << joint;
                const scenes::Vec3& j = person->joints[truthJoint].projective;
                const float e = usertest::distance2d(point->x, point->y, j.x, j.y);
                errorSum += e;
                ++errorCount;
                if (isCoreJoint(joint)) {
                    ++coreCount;
                    coreNear += e < 30.0f && std::abs(point->z - j.z) < 300.0f;
                }
            }
        }
    });
    EXPECT_TRUE(usertest::inOrder(out, {"New User 1\n", "Calibration started for user 1\n", kSuccessLine + "1\n"}));
    EXPECT_EQ(out.find("Lost user"), std::string::npos) << out;
    EXPECT_GT(trackedFrames, usertest::lastFrameId(truth) / 2);
    ASSERT_GT(errorCount, 0);
    EXPECT_LT(errorSum / errorCount, 25.0) << "mean distance to the true joints, in depth-image pixels";
    EXPECT_GT(coreNear, coreCount * 9 / 10) << "head, torso and hips within 30 px and 300 mm of the truth";
}


// Checks the console lines of the calibration flow against its table, user by
// user: every line must be a step the previous one allows. Fills what each
// user went through.
struct UserFlow {
    int poseStarts = 0, posesDetected = 0, calibrations = 0, successes = 0;
    bool lost = false;
};

::testing::AssertionResult followsTheFlow(const std::string& out, bool needPose, std::map<int, UserFlow>& users) {
    enum class Next { NewUser, PoseDetected, CalibrationStart, CalibrationEnd, Tracked };
    std::map<int, Next> state;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int id = 0;
        char pose[32] = {};
        Next expected;
        Next after;
        UserFlow* u = nullptr;
        if (std::sscanf(line.c_str(), "New User %d", &id) == 1) {
            expected = Next::NewUser;
            after = needPose ? Next::PoseDetected : Next::CalibrationStart;
            if (needPose) {
                // startPoseDetection prints its own line right away.
                if (!std::getline(lines, line) ||
                    line != "Start pose detection: " + std::to_string(id) + " +++++++++++++++++++++++++++++")
                    return ::testing::AssertionFailure() << "no pose detection after New User " << id << ":\n" << out;
                ++users[id].poseStarts;
            }
        } else if (std::sscanf(line.c_str(), "Pose %31s detected for user %d", pose, &id) == 2) {
            expected = Next::PoseDetected;
            after = Next::CalibrationStart;
            ++users[id].posesDetected;
            if (std::string(pose) != "Psi") return ::testing::AssertionFailure() << line;
        } else if (std::sscanf(line.c_str(), "Calibration started for user %d", &id) == 1) {
            expected = Next::CalibrationStart;
            after = Next::CalibrationEnd;
            ++users[id].calibrations;
        } else if (line.compare(0, kSuccessLine.size(), kSuccessLine) == 0) {
            id = std::atoi(line.c_str() + kSuccessLine.size());
            expected = Next::CalibrationEnd;
            after = Next::Tracked;
            ++users[id].successes;
        } else if (std::sscanf(line.c_str(), "Start pose detection: %d", &id) == 1) {
            // A failed calibration, when a pose is needed.
            expected = Next::CalibrationEnd;
            after = Next::PoseDetected;
            ++users[id].poseStarts;
            if (!needPose) return ::testing::AssertionFailure() << "pose detection without a pose needed";
        } else if (std::sscanf(line.c_str(), "Lost user %d", &id) == 1) {
            u = &users[id];
            if (!state.count(id)) return ::testing::AssertionFailure() << line << " of no known user:\n" << out;
            u->lost = true;
            state.erase(id);
            continue;
        } else {
            return ::testing::AssertionFailure() << "unexpected line \"" << line << "\" in:\n" << out;
        }
        const bool known = state.count(id) != 0;
        if (expected == Next::NewUser ? known : (!known || state[id] != expected)) {
            // Without a pose a failed calibration is requested again at once: a new start.
            const bool retried =
                !needPose && expected == Next::CalibrationStart && known && state[id] == Next::CalibrationEnd;
            if (!retried) return ::testing::AssertionFailure() << "\"" << line << "\" out of turn in:\n" << out;
        }
        state[id] = after;
    }
    return ::testing::AssertionSuccess();
}

struct FlowCase {
    const char* scene;
    int needPose;  // -1: the generator creates the node with the module's defaults
    // What user 1 must at least have gone through.
    int poseStarts, posesDetected, calibrations, successes;
    bool someoneLost;
};

class CalibrationFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(CalibrationFlow, ConsoleFollowsTheFlow) {
    const FlowCase& c = GetParam();
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth(c.scene, &truth));
    Rig rig;
    const std::string nodes = c.needPose < 0 ? "" : usertest::userNode(c.needPose, 1);
    const std::string out = playScene(rig, c.scene, nodes, usertest::lastFrameId(truth), [](XnUInt32) {});
    std::map<int, UserFlow> users;
    ASSERT_TRUE(followsTheFlow(out, c.needPose == 1, users));
    const UserFlow& first = users[1];
    EXPECT_GE(first.poseStarts, c.poseStarts) << out;
    EXPECT_GE(first.posesDetected, c.posesDetected) << out;
    EXPECT_GE(first.calibrations, c.calibrations) << out;
    EXPECT_GE(first.successes, c.successes) << out;
    bool lost = false;
    for (const auto& [id, u] : users) lost = lost || u.lost;
    EXPECT_EQ(lost, c.someoneLost) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CalibrationFlow,
    ::testing::Values(
        // The pose is taken, then the calibration; should it fail, the user has
        // to take the pose again.
        FlowCase{"psi", 1, 1, 1, 1, 0, false},
        // Head and feet out of view, so the body cannot be measured: calibrations
        // fail and are requested again at once, until the person steps back.
        FlowCase{"too_close", 0, 0, 0, 2, 1, false},
        FlowCase{"walk_in_point", 1, 1, 0, 0, 0, false},
        // One walks in front of the other, who is lost and found again.
        FlowCase{"crossing", 0, 0, 0, 1, 1, true},
        FlowCase{"occluded", -1, 0, 0, 1, 0, false}),
    [](const ::testing::TestParamInfo<FlowCase>& info) {
        return std::string(info.param.scene) + (info.param.needPose == 1 ? "_pose" : "");
    });

struct SlotState {
    XnUserID id;
    bool isTracked;
    std::vector<float> limbs;  // begin and end of every limb, and found
};

SlotState stateOf(ofxTrackedUser& slot) {
    SlotState s{slot.id, slot.isTracked, {}};
    for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
        const ofxLimb& limb = *slot.limb(l);
        s.limbs.insert(s.limbs.end(), {limb.begin.x, limb.begin.y, limb.begin.z, limb.end.x, limb.end.y, limb.end.z,
                                       limb.found ? 1.0f : 0.0f});
    }
    return s;
}

struct BindingCase {
    const char* scene;
    bool crowded;  // users enough to fill all fifteen slots at some frame
};

class SlotBinding : public ::testing::TestWithParam<BindingCase> {};

// Slot i shows the i-th user of the users query while that user is tracked; a
// slot whose user is not tracked keeps everything it held. The query is asked
// for more than fifteen: any user beyond the fifteenth is in no slot (our module
// reports fifteen at the most).
TEST_P(SlotBinding, SlotIFollowsTheIthTrackedUserAndKeepsItsLastSkeleton) {
    const BindingCase& c = GetParam();
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth(c.scene, &truth));
    Rig rig;
    // As set up: unbound, nothing found, every point at the origin.
    const SlotState unbound{kNoUserId, false, std::vector<float>(7 * ofxTrackedUser::kNumLimbs, 0)};
    std::vector<SlotState> before(15, unbound);
    std::vector<std::vector<ofxLimb>> limbsBefore;  // from the first frame on, before any calibration ends
    int framesWithTwo = 0, keptAfterTracking = 0, limbsNotFound = 0, mostUsers = 0;
    playScene(rig, c.scene, "", usertest::lastFrameId(truth), [&](XnUInt32 frame) {
        ASSERT_EQ(rig.user.getNumTrackedUsers(), 15) << "slots, whoever is in view";
        for (int i = static_cast<int>(limbsBefore.size()); i < 15; ++i)
            limbsBefore.push_back(limbsOf(*rig.user.getTrackedUser(i)));
        xn::UserGenerator& node = *rig.user.getXnUserGenerator();
        XnUserID ids[32];
        XnUInt16 count = 32;
        node.GetUsers(ids, count);
        mostUsers = std::max<int>(mostUsers, count);
        int tracked = 0;
        for (int i = 0; i < 15; ++i) {
            ofxTrackedUser& slot = *rig.user.getTrackedUser(i);
            const SlotState now = stateOf(slot);
            const bool bound = i < count && node.GetSkeletonCap().IsTracking(ids[i]);
            EXPECT_EQ(slot.isTracked, bound) << "slot " << i << " frame " << frame;
            if (bound) {
                EXPECT_EQ(slot.id, ids[i]) << "slot " << i << " frame " << frame;
                limbsNotFound += expectLimbsFromSkeleton(rig, slot, limbsBefore[i], frame);
                ++tracked;
            } else {
                EXPECT_EQ(now.id, before[i].id) << "slot " << i << " frame " << frame;
                EXPECT_EQ(now.limbs, before[i].limbs) << "slot " << i << " frame " << frame;
                keptAfterTracking += before[i].isTracked && now.limbs[6] + now.limbs[13] > 0;
            }
            before[i] = now;
            limbsBefore[i] = limbsOf(slot);
        }
        for (int i = 15; i < count; ++i) {
            for (int s = 0; s < 15; ++s)
                EXPECT_NE(rig.user.getTrackedUser(s)->id, ids[i]) << "user " << ids[i] << " frame " << frame;
        }
        EXPECT_EQ(rig.user.foundUser, tracked > 0) << frame;
        framesWithTwo += tracked >= 2;
    });
    EXPECT_GT(framesWithTwo, 30) << "two users fill two slots";
    EXPECT_EQ(mostUsers >= 15, c.crowded) << mostUsers << " users at the most";
    EXPECT_GT(limbsNotFound, 0) << "limbs not found while tracked kept their points";
    if (!c.crowded) {
        EXPECT_GT(keptAfterTracking, 0) << "a slot whose user stopped being tracked kept its skeleton";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SlotBinding, ::testing::Values(BindingCase{"crossing", false}, BindingCase{"ut_crowd", true}),
                         [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.scene); });

// Two tracked people drawn over a cleared view: every found limb a red line
// through its middle, the status dot green; once nobody is tracked any more the
// dot turns red and the kept skeletons are no longer shown.
TEST(UserTrackingDrawing, TrackedUsersDrawRedLimbsAndAGreenDot) {
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth("two_people", &truth));
    Rig rig;
    playScene(rig, "two_people", "", usertest::lastFrameId(truth), [](XnUInt32) {});
    ASSERT_TRUE(rig.user.foundUser);

    sensortest::beginView();
    ofSetupGraphicDefaults();
    rig.user.draw();
    const hp::PixelImage view = sensortest::readView();
    EXPECT_EQ(view.at(10, 10), kGreen);
    EXPECT_EQ(view.at(10, 1), kGreen);
    int limbsChecked = 0;
    for (int i = 0; i < 2; ++i) {
        ofxTrackedUser& slot = *rig.user.getTrackedUser(i);
        ASSERT_TRUE(slot.isTracked) << i;
        for (int l = 0; l < ofxTrackedUser::kNumLimbs; ++l) {
            const ofxLimb& limb = *slot.limb(l);
            const int x = static_cast<int>((limb.begin.x + limb.end.x) / 2);
            const int y = static_cast<int>((limb.begin.y + limb.end.y) / 2);
            if (!limb.found || x < 25 || y < 25 || x >= view.width || y >= view.height) continue;
            EXPECT_EQ(view.at(x, y), kRed) << "slot " << i << " limb " << l;
            ++limbsChecked;
        }
    }
    EXPECT_GT(limbsChecked, 20);
    // The hand joints of their own: where a lower arm was found, its end.
    int handsLocated = 0;
    for (int i = 0; i < 2; ++i) {
        ofxTrackedUser& slot = *rig.user.getTrackedUser(i);
        for (auto [arm, hand] : {std::pair{&slot.leftLowerArm, &slot.leftHand}, {&slot.rightLowerArm, &slot.rightHand}}) {
            handsLocated += hand->confidence >= kJointConfidenceThreshold;
            if (!arm->found) continue;
            EXPECT_EQ(hand->position.x, arm->end.x) << "slot " << i;
            EXPECT_EQ(hand->position.z, arm->end.z) << "slot " << i;
        }
    }
    EXPECT_GT(handsLocated, 1);

    // Nobody tracked now, the records as they were: no limb is drawn, the dot is red.
    for (int i = 0; i < 15; ++i) rig.user.getTrackedUser(i)->isTracked = false;
    rig.user.foundUser = false;
    sensortest::beginView();
    rig.user.draw();
    const hp::PixelImage after = sensortest::readView();
    EXPECT_EQ(after.at(10, 10), kRed);
    EXPECT_EQ(hp::countPixels(after, kRed), hp::countPixels(view, kGreen))
        << "only the dot is drawn, in red: a skeleton not tracked now is not shown";
}

// A user node the configuration declares stays in the context when a generator
// set up on it goes away; that generator's callbacks must go with it.
TEST(UserTrackingLifetime, AGeneratorGoneHearsNothingMore) {
    std::vector<scenes::TruthFrame> truth;
    ASSERT_TRUE(usertest::loadTruth("two_people", &truth));
    ScratchDir dir;
    DelvoContext context;
    ofxDepthGenerator depth;
    {
        StdoutCapture quiet;
        ASSERT_TRUE(context.setupUsingXMLFile(usertest::recordingConfig(
            dir, "declared.xml", usertest::scenePath("two_people", ".oni"), usertest::userNode(0, 1))));
        ASSERT_TRUE(depth.setup(&context));
        auto gone = std::make_unique<ofxUserGenerator>();
        ASSERT_TRUE(gone->setup(&context, &depth));
    }
    ofxUserGenerator user;
    std::string console;
    {
        StdoutCapture capture;
        ASSERT_TRUE(user.setup(&context, &depth));
        usertest::playUntil(context, depth, user, usertest::lastFrameId(truth));
        console = capture.finish();
    }
    EXPECT_TRUE(user.foundUser);
    size_t newUsers = 0;
    for (size_t at = console.find("New User 1\n"); at != std::string::npos; at = console.find("New User 1\n", at + 1))
        ++newUsers;
    EXPECT_EQ(newUsers, 1u) << console;
    EXPECT_EQ(console.find(kSuccessLine + "1\n"), console.rfind(kSuccessLine + "1\n")) << console;
}

}  // namespace

// The tracked-user record: the limb table, a fresh record, and how limbs and the
// user id are drawn, read back from a real window.
#include "test_user_support.h"
#include "view_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ofGraphics.h"

namespace {

using usertest::kRed;

// A pointer to member names a field without needing a record, so one static table can be checked
// against whichever record a test builds.
struct LimbRow {
    ofxLimb ofxTrackedUser::*member;
    XnSkeletonJoint start;
    XnSkeletonJoint end;
};

// The row number is the limb index: row 0 must be what limb(0) returns, row 15 what limb(15)
// returns. Reordering rows breaks the test even when each row is right in itself.
const LimbRow kTable[] = {
    {&ofxTrackedUser::neck, XN_SKEL_HEAD, XN_SKEL_NECK},
    {&ofxTrackedUser::leftShoulder, XN_SKEL_NECK, XN_SKEL_LEFT_SHOULDER},
    {&ofxTrackedUser::leftUpperArm, XN_SKEL_LEFT_SHOULDER, XN_SKEL_LEFT_ELBOW},
    {&ofxTrackedUser::leftLowerArm, XN_SKEL_LEFT_ELBOW, XN_SKEL_LEFT_HAND},
    {&ofxTrackedUser::rightShoulder, XN_SKEL_NECK, XN_SKEL_RIGHT_SHOULDER},
    {&ofxTrackedUser::rightUpperArm, XN_SKEL_RIGHT_SHOULDER, XN_SKEL_RIGHT_ELBOW},
    {&ofxTrackedUser::rightLowerArm, XN_SKEL_RIGHT_ELBOW, XN_SKEL_RIGHT_HAND},
    {&ofxTrackedUser::leftUpperTorso, XN_SKEL_LEFT_SHOULDER, XN_SKEL_TORSO},
    {&ofxTrackedUser::rightUpperTorso, XN_SKEL_RIGHT_SHOULDER, XN_SKEL_TORSO},
    {&ofxTrackedUser::leftLowerTorso, XN_SKEL_TORSO, XN_SKEL_LEFT_HIP},
    {&ofxTrackedUser::leftUpperLeg, XN_SKEL_LEFT_HIP, XN_SKEL_LEFT_KNEE},
    {&ofxTrackedUser::leftLowerLeg, XN_SKEL_LEFT_KNEE, XN_SKEL_LEFT_FOOT},
    {&ofxTrackedUser::rightLowerTorso, XN_SKEL_TORSO, XN_SKEL_RIGHT_HIP},
    {&ofxTrackedUser::rightUpperLeg, XN_SKEL_RIGHT_HIP, XN_SKEL_RIGHT_KNEE},
    {&ofxTrackedUser::rightLowerLeg, XN_SKEL_RIGHT_KNEE, XN_SKEL_RIGHT_FOOT},
    {&ofxTrackedUser::hip, XN_SKEL_LEFT_HIP, XN_SKEL_RIGHT_HIP},
};

TEST(TrackedUser, SixteenLimbsInTableOrderNotFoundAtTheOrigin) {
    ofxUserGenerator generator;
    ofxDepthGenerator depth;
    // The record holds the plain pointers it is given, so both generators are declared before it
    // and are destroyed after it.
    ofxTrackedUser user(&generator, &depth);
    EXPECT_EQ(user.userGenerator, &generator);
    EXPECT_EQ(user.xnUserGenerator, generator.getXnUserGenerator());
    EXPECT_EQ(user.depthGenerator, &depth);
    EXPECT_EQ(user.id, kNoUserId);
    EXPECT_FALSE(user.isTracked);

    // A fatal check, because the loop below indexes the sixteen rows of kTable by kNumLimbs; a
    // larger count would read past the end of the table.
    ASSERT_EQ(ofxTrackedUser::kNumLimbs, 16);
    for (int i = 0; i < ofxTrackedUser::kNumLimbs; ++i) {
        ofxLimb* limb = user.limb(i);
        // Addresses are compared, so limb(i) has to hand out the record's own field and not an
        // equal copy. Being fatal, it also stops a null limb from reaching the dereferences that
        // follow.
        ASSERT_EQ(limb, &(user.*kTable[i].member)) << "limb " << i;
        EXPECT_EQ(limb->startJoint, kTable[i].start) << "limb " << i;
        EXPECT_EQ(limb->endJoint, kTable[i].end) << "limb " << i;
        EXPECT_FALSE(limb->found);
        for (const ofPoint* p : {&limb->begin, &limb->end}) {
            EXPECT_EQ(p->x, 0) << "limb " << i;
            EXPECT_EQ(p->y, 0) << "limb " << i;
            EXPECT_EQ(p->z, 0) << "limb " << i;
        }
    }
    EXPECT_EQ(user.limb(-1), nullptr);
    EXPECT_EQ(user.limb(16), nullptr);
}

// The confidence threshold in single precision: 0.3 itself counts, anything
// below it or not a number does not.
TEST(TrackedUser, AJointCountsFromConfidenceThreePointZero) {
    struct Case {
        float confidence;
        bool located;
    };
    // nextafter gives the largest float below 0.3f, which pins the boundary to a single step. The
    // NaN row fails any ordered comparison, so a test written as "not below the threshold" would
    // wrongly accept it.
    const Case cases[] = {
        {0.3f, true},
        {std::nextafter(0.3f, 0.0f), false},
        {0.2f, false},
        {0.0f, false},
        {0.9f, true},
        {1.0f, true},
        {-1.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        XnSkeletonJointPosition joint{};
        joint.fConfidence = c.confidence;
        EXPECT_EQ(isJointLocated(joint), c.located) << c.confidence;
    }
}

// Each call starts from a fresh view and default graphics settings, so two drawings can be
// compared pixel by pixel. Nothing is restored after debugDraw here, which lets a caller query the
// line width and colour it left.
hp::PixelImage drawn(ofxTrackedUser& user) {
    sensortest::beginView();
    ofSetupGraphicDefaults();
    user.debugDraw();
    return sensortest::readView();
}

TEST(TrackedUser, FoundLimbsAreRedLinesOfWidthFive) {
    ofxUserGenerator generator;
    ofxDepthGenerator depth;
    ofxTrackedUser user(&generator, &depth);
    // The neck is vertical at x = 300 and the hip horizontal at y = 400, so each width can be
    // counted along one row or column. The leg lies at y = 250, away from both, so only it could
    // colour (450, 250).
    user.neck.begin.set(300, 100, 2000);
    user.neck.end.set(300, 200, 2000);
    user.neck.found = true;
    user.hip.begin.set(100, 400, 2000);
    user.hip.end.set(500, 400, 2000);
    user.hip.found = true;
    user.leftUpperLeg.begin.set(400, 250, 2000);
    user.leftUpperLeg.end.set(500, 250, 2000);
    user.leftUpperLeg.found = false;  // located earlier, not now

    const hp::PixelImage view = drawn(user);
    int across = 0;  // a vertical line's red run across its middle row
    // Twenty-one columns centred on the line leave room to count a line that is too wide: one of
    // width 7 would give 7, not 5.
    for (int x = 290; x <= 310; ++x) across += view.at(x, 150) == kRed;
    EXPECT_EQ(across, 5);
    int down = 0;
    for (int y = 390; y <= 410; ++y) down += view.at(300, y) == kRed;
    EXPECT_EQ(down, 5);
    // Sampled just inside the ends at 100 and 500, since whether the very last pixel of a line is
    // filled depends on rasterization rules.
    EXPECT_EQ(view.at(100 + 1, 400), kRed);
    EXPECT_EQ(view.at(498, 400), kRed);
    EXPECT_EQ(view.at(450, 250), sensortest::kBackground) << "a limb not found is not drawn";
    // The hip spans x 100 to 500 at y = 400, so the sides and bottom allow 3 pixels for half the
    // line width. The top allows 10 above the neck's start at y = 100, as glyphs rise from their
    // baseline.
    const hp::Box red = hp::boundingBox(view, kRed);
    EXPECT_GE(red.left, 97);
    EXPECT_LE(red.right, 503);
    EXPECT_GE(red.top, 90) << "id text included";
    EXPECT_LE(red.bottom, 403);

    float line = 0;
    glGetFloatv(GL_LINE_WIDTH, &line);
    EXPECT_EQ(line, 5.0f) << "the width stays set";
    const sensortest::CurrentColor c = sensortest::currentColor();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
}

// The id text is what changes when only the id does.
hp::Box idTextBox(ofxTrackedUser& user, XnUserID first, XnUserID second) {
    // Both drawings share the same limbs, so these cancel out and only pixels where the two
    // numbers differ remain. The box may therefore be narrower than a whole glyph. The record
    // keeps the second id afterwards.
    user.id = first;
    const hp::PixelImage a = drawn(user);
    user.id = second;
    const hp::PixelImage b = drawn(user);
    hp::PixelImage diff = a;
    for (size_t i = 0; i < a.pixels.size(); ++i) diff.pixels[i] = a.pixels[i] != b.pixels[i] ? kRed : hp::Pixel{};
    return hp::boundingBox(diff, kRed);
}

TEST(TrackedUser, IdTextSitsTenPixelsRightOfTheHead) {
    ofxUserGenerator generator;
    ofxDepthGenerator depth;
    ofxTrackedUser user(&generator, &depth);
    struct Case {
        float headX, headY;
    };
    // The fractional case checks truncation to whole pixels: a head at (420.6, 333.2) puts the
    // text within x 430 to 438 and y 320 to 336.
    for (const Case& c : {Case{200, 150}, Case{420.6f, 333.2f}}) {
        user.neck.begin.set(c.headX, c.headY, 1800);
        user.neck.end.set(c.headX, c.headY + 60, 1800);
        user.neck.found = true;
        const hp::Box text = idTextBox(user, 8, 3);
        // Fatal, because the bounds below mean nothing when no pixel changed.
        ASSERT_GE(text.left, 0) << "the id text changed nothing";
        // 8x13 glyphs on the baseline at the head's height, starting 10 px to its right.
        EXPECT_GE(text.left, static_cast<int>(c.headX) + 10);
        EXPECT_LE(text.right, static_cast<int>(c.headX) + 10 + 8);
        EXPECT_LE(text.bottom, static_cast<int>(c.headY) + 3);
        EXPECT_GE(text.top, static_cast<int>(c.headY) - 13);
    }
}

// Its id text goes to (10, 0), on the top edge, where a raster position is
// outside the view: nothing at all shows.
TEST(TrackedUser, FreshRecordShowsNothing) {
    ofxUserGenerator generator;
    ofxDepthGenerator depth;
    ofxTrackedUser user(&generator, &depth);
    glColor3f(1, 0, 0);
    // Refreshing a record that still has no user must leave every limb not found, which the last
    // loop confirms.
    user.updateBonePositions();
    const hp::PixelImage view = drawn(user);
    EXPECT_EQ(hp::countPixels(view, sensortest::kBackground), view.width * view.height);
    for (int i = 0; i < ofxTrackedUser::kNumLimbs; ++i) EXPECT_FALSE(user.limb(i)->found);
}

}  // namespace

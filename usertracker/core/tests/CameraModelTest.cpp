// The camera model converts exactly like OpenNI's own depth node.
#include <XnCppWrapper.h>
#include <XnPropNames.h>
#include <cmath>
#include <gtest/gtest.h>

#include "usertracker/Types.h"

namespace {

using usertracker::CameraModel;
using usertracker::Vec3;

// Checks the camera model's conversions between projective and real-world points against an OpenNI
// mock depth node set to the same resolution and field of view. Each camera in the parameter list
// gets a node of its own, and every sample point goes to the real world and back on both sides.
// The constructor gives up at the first failed creation step, so a test must look at status before
// it converts anything. Zero depth has a test of its own, without OpenNI.
struct MockDepth {
    xn::Context context;
    xn::MockDepthGenerator depth;
    XnStatus status = XN_STATUS_OK;

    MockDepth(const CameraModel& camera) {
        status = context.Init();
        if (status != XN_STATUS_OK) return;
        status = depth.Create(context);
        if (status != XN_STATUS_OK) return;
        XnMapOutputMode mode{static_cast<XnUInt32>(camera.width), static_cast<XnUInt32>(camera.height), 30};
        depth.SetMapOutputMode(mode);
        // The property is handed over as raw bytes with a size, so the struct has to be exactly
        // OpenNI's XnFieldOfView.
        XnFieldOfView fov{camera.fovH, camera.fovV};
        status = depth.SetGeneralProperty(XN_PROP_FIELD_OF_VIEW, sizeof(fov), &fov);
    }
    // The node is let go before the context it was created in.
    ~MockDepth() {
        depth.Release();
        context.Release();
    }
};

struct Case {
    const char* name;
    CameraModel camera;
};

class CameraModelMatchesOpenNI : public ::testing::TestWithParam<Case> {};

TEST_P(CameraModelMatchesOpenNI, BothDirections) {
    const CameraModel camera = GetParam().camera;
    MockDepth openni(camera);
    ASSERT_EQ(openni.status, XN_STATUS_OK) << xnGetStatusString(openni.status);

    // For the 320 x 240 camera, 639,479 lies outside the image, so the round trip also requires
    // that neither direction clamps to the frame.
    const std::vector<Vec3> projective = {
        {0, 0, 500}, {camera.width / 2.0f, camera.height / 2.0f, 1000}, {639, 479, 4000},
        {123.5f, 77.25f, 2345}, {600, 20, 9999}, {1, 470, 800}};
    for (const Vec3& p : projective) {
        XnPoint3D in{p.x, p.y, p.z}, theirs;
        ASSERT_EQ(openni.depth.ConvertProjectiveToRealWorld(1, &in, &theirs), XN_STATUS_OK);
        const Vec3 ours = camera.toRealWorld(p);
        // The tolerance is relative but never below 1e-3: an X of 2000 allows 2, while the image
        // centre, whose X is about 0, would otherwise allow nothing.
        EXPECT_NEAR(ours.x, theirs.X, 1e-3 * std::max(1.0f, std::fabs(theirs.X)));
        EXPECT_NEAR(ours.y, theirs.Y, 1e-3 * std::max(1.0f, std::fabs(theirs.Y)));
        EXPECT_FLOAT_EQ(ours.z, theirs.Z);

        XnPoint3D back;
        ASSERT_EQ(openni.depth.ConvertRealWorldToProjective(1, &theirs, &back), XN_STATUS_OK);
        // Each side takes its own real-world point back, so the rounding of both conversions adds
        // up here.
        const Vec3 oursBack = camera.toProjective(ours);
        EXPECT_NEAR(oursBack.x, back.X, 1e-3);
        EXPECT_NEAR(oursBack.y, back.Y, 1e-3);
        EXPECT_NEAR(oursBack.x, p.x, 1e-2);
        EXPECT_NEAR(oursBack.y, p.y, 1e-2);
    }
}

CameraModel camera(int w, int h, double fovH, double fovV) {
    CameraModel c;
    c.width = w;
    c.height = h;
    c.fovH = fovH;
    c.fovV = fovV;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraModelMatchesOpenNI,
                         ::testing::Values(Case{"Kinect", CameraModel{}},
                                           Case{"Wide", camera(640, 480, 1.2, 0.95)},
                                           Case{"SmallMode", camera(320, 240, 1.0144686, 0.7898090)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Perspective projection divides by depth, so z = 0 has no finite answer; the model has to return
// exact zeros instead of infinity or NaN.
TEST(CameraModel, PointInTheSensorPlaneHasNoProjection) {
    const Vec3 p = CameraModel{}.toProjective({100, 200, 0});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
}

}  // namespace

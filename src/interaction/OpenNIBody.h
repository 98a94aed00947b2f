#pragma once
// Reads the interaction mode's view of a user from OpenNI's user node: both arms'
// joints in real-world millimetres, and the time of the depth frame.
#include <XnCppWrapper.h>

#include "BodyFrame.h"

// A joint needs at least this confidence to steer or press.
constexpr float kSteeringConfidence = 0.5f;

// The user's arms and `time`; tracked false when the node is not tracking `id`.
void readBodyFrame(xn::UserGenerator& users, XnUserID id, double time, BodyFrame& body);

// The depth frame's timestamp in seconds (0 before the first frame).
double depthFrameTime(xn::DepthGenerator& depth);

#include "Motion.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

float smooth(float t) { return t * t * (3 - 2 * t); }

float mix(float a, float b, float t) { return a + (b - a) * t; }
FloorPoint mix(FloorPoint a, FloorPoint b, float t) { return {mix(a.x, b.x, t), mix(a.z, b.z, t)}; }
ArmPose mix(const ArmPose& a, const ArmPose& b, float t) {
    return {mix(a.upperRaise, b.upperRaise, t), mix(a.upperSwing, b.upperSwing, t), mix(a.foreRaise, b.foreRaise, t),
            mix(a.foreSwing, b.foreSwing, t), mix(a.wave, b.wave, t)};
}

// The value of a channel at time t; ease applies a smooth start and stop between keys.
template <typename T>
T sample(const std::vector<Key<T>>& keys, double t, bool ease, const T& fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const Key<T>& a = keys[i - 1];
    const Key<T>& b = keys[i];
    float u = float((t - a.time) / (b.time - a.time));
    if (ease) u = smooth(u);
    return mix(a.value, b.value, u);
}

// Distance walked along the position keys up to time t (they are interpolated linearly).
float distanceWalked(const std::vector<Key<FloorPoint>>& keys, double t) {
    float total = 0;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key<FloorPoint>& a = keys[i - 1];
        const Key<FloorPoint>& b = keys[i];
        if (t <= a.time) break;
        const float segment = std::hypot(b.value.x - a.value.x, b.value.z - a.value.z);
        const double span = b.time - a.time;
        const double done = std::min(1.0, (t - a.time) / span);
        total += segment * float(done);
    }
    return total;
}

}  // namespace

BodyState sampleMotion(const Person& person, double time) {
    BodyState s;
    s.time = time;
    s.position = sample(person.position, time, false, FloorPoint{});
    s.facing = sample(person.facing, time, true, 0.0f);
    s.lean = sample(person.lean, time, true, 0.0f);
    s.leftArm = sample(person.leftArm, time, true, ArmPose{});
    s.rightArm = sample(person.rightArm, time, true, ArmPose{});

    // A full walking cycle covers about 0.75 body heights; the stride fades in and out
    // with the speed averaged over a short window, so starting and stopping look natural.
    const float stride = 0.75f * person.height;
    const float fullSpeed = 0.6f * person.height;  // mm per second
    const double window = 0.3;
    s.gaitPhase = distanceWalked(person.position, time) / stride;
    const float speed = (distanceWalked(person.position, time + window) - distanceWalked(person.position, time - window)) /
                        float(2 * window);
    s.gaitAmount = std::clamp(speed / fullSpeed, 0.0f, 1.0f);
    return s;
}

}  // namespace scenes

#include "Motion.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

float smooth(float t) { return t * t * (3 - 2 * t); }

float mix(float a, float b, float t) { return a + (b - a) * t; }
FloorPoint mix(FloorPoint a, FloorPoint b, float t) { return {mix(a.x, b.x, t), mix(a.z, b.z, t)}; }
ArmPose mix(const ArmPose& a, const ArmPose& b, float t) {
    return {mix(a.upperRaise, b.upperRaise, t), mix(a.upperSwing, b.upperSwing, t), mix(a.foreRaise, b.foreRaise, t),
            mix(a.foreSwing, b.foreSwing, t), mix(a.wave, b.wave, t), mix(a.rest, b.rest, t),
            b.restOn ? b.restOn : a.restOn};
}
Sitting mix(const Sitting& a, const Sitting& b, float t) {
    return {mix(a.amount, b.amount, t), mix(a.seatHeight, b.seatHeight, t)};
}

// The slow, small movements of someone standing: the body sways over the feet and
// the chest rises and falls. Each person gets phases of their own from the name.
constexpr float kSwayHz[3] = {0.21f, 0.13f, 0.17f}, kBreathHz = 0.27f;
constexpr float kSwayLeanPerMm = 1.0f / 15;  // degrees of lean per mm of sway
constexpr float kBreathDepth = 0.025f;       // of the chest's depth

void addSway(const Person& person, BodyState* s) {
    if (person.sway <= 0) return;
    const uint32_t h = nameHash(person.name);
    auto phase = [&](int k) { return float((h >> (8 * k)) & 0xff) / 256.0f * 6.2831853f; };
    const float w = 6.2831853f * float(s->time);
    s->position.x += person.sway * std::sin(w * kSwayHz[0] + phase(0));
    s->position.z += 0.6f * person.sway * std::sin(w * kSwayHz[1] + phase(1));
    s->lean += person.sway * kSwayLeanPerMm * std::sin(w * kSwayHz[2] + phase(2));
    s->breath = 1 + kBreathDepth * std::sin(w * kBreathHz + phase(3));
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
    s.sitting = sample(person.sitting, time, true, Sitting{});
    s.gaitAmount = std::clamp(speed / fullSpeed, 0.0f, 1.0f) * (1 - s.sitting.amount);
    addSway(person, &s);
    return s;
}

}  // namespace scenes

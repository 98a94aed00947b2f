#include "PointerSteering.h"

#include <algorithm>
#include <cmath>

namespace {

// A hand beyond the zone puts the unfiltered point on the monitor's edge; the
// filtered point, creeping up to it, is put on the edge from this close, px.
constexpr float kEdgeSnap = 16.0f;

// `current` pulled towards `target` only as far as leaves it within `band`.
ScreenPoint pullWithin(ScreenPoint current, ScreenPoint target, float band) {
    const float dx = target.x - current.x, dy = target.y - current.y;
    const float d = std::hypot(dx, dy);
    if (!(d > band)) return current;
    const float share = (d - band) / d;
    return ScreenPoint{current.x + dx * share, current.y + dy * share};
}

// Where the hand is beyond an edge of the zone and the filtered point near that edge
// of the monitor, the point is on the edge: neither the filter's slow approach nor the
// still band keeps the pointer off the edges and corners.
float onEdge(float point, float filtered, float raw, float first, float last) {
    if (raw <= first && filtered <= first + kEdgeSnap) return first;
    if (raw >= last && filtered >= last - kEdgeSnap) return last;
    return point;
}

ScreenPoint clampTo(const ScreenRect& monitor, ScreenPoint p) {
    const float right = monitor.x + monitor.width - 1.0f, bottom = monitor.y + monitor.height - 1.0f;
    return ScreenPoint{std::clamp(p.x, static_cast<float>(monitor.x), std::max(right, static_cast<float>(monitor.x))),
                       std::clamp(p.y, static_cast<float>(monitor.y), std::max(bottom, static_cast<float>(monitor.y)))};
}

}  // namespace

PointerSteering::PointerSteering(const InteractionSettings& settings)
    : settings_(settings),
      press_(settings),
      dwell_(settings.dwellTime),
      filterX_(settings.filterMinCutoff, settings.filterBeta),
      filterY_(settings.filterMinCutoff, settings.filterBeta),
      ease_(kEaseFrames) {}

void PointerSteering::followUser(const BodyFrame& body) {
    if (body.userId == userId_) return;
    if (hand_) stopSteering(body.time);
    userId_ = body.userId;
    arm_.reset();
}

void PointerSteering::stopSteering(double time) {
    const PressDetector::Result press = press_.update(time, false, HandOffset{});
    dwell_.update(time, false, out_.pointer);
    out_.buttonUp = out_.buttonUp || press.up;
    out_.steering = false;
    out_.pressed = false;
    out_.holding = false;
    out_.ring = 0;
    hand_.reset();
}

void PointerSteering::missing(double time) {
    out_.steering = false;
    if (hand_ && time - lastSteered_ < kLostGrace) return;
    stopSteering(time);
}

// The steering hand is followed by where it is, not by the name the skeleton gives
// it: when its own reading jumps away and the other hand's lies where it was, the
// skeleton swapped the hands' names, and the other reading (from this hand's
// shoulder) is this hand.
bool PointerSteering::swappedNames(const BodyFrame& body, ArmJoints& arm) const {
    const ArmJoints& own = body.arm(*hand_);
    const ArmJoints& other = body.arm(*hand_ == Hand::Left ? Hand::Right : Hand::Left);
    if (!own.located || !other.located) return false;
    if (track_.continues(handOffset(own, userRight_))) return false;
    arm = own;
    arm.hand = other.hand;
    arm.handConfidence = other.handConfidence;
    return track_.continues(handOffset(arm, userRight_));
}

const SteeringOutput& PointerSteering::update(const BodyFrame& body, const ScreenRect& monitor) {
    out_.buttonDown = out_.buttonUp = false;
    out_.flash = body.time < flashUntil_;
    if (!body.tracked) {
        missing(body.time);
        return out_;
    }
    followUser(body);
    arm_.add(body);
    userRight_ = userRightSign(body, userRight_);
    ArmJoints arm;
    if (hand_ && swappedNames(body, arm)) {
        followHand(body, monitor, *hand_, arm);
        return out_;
    }
    // A pressed hand keeps steering until it lets go; a steering hand the skeleton
    // lost for a moment is waited for, not replaced by the other hand.
    const bool lostForAMoment =
        hand_ && !body.arm(*hand_).located && body.time - lastSteered_ < kLostGrace;
    if (lostForAMoment) {
        missing(body.time);
        return out_;
    }
    const std::optional<Hand> chosen = press_.pressed() && hand_ && body.arm(*hand_).located
                                           ? hand_
                                           : chooseSteeringHand(body, userRight_, hand_);
    if (!chosen) {
        missing(body.time);
        return out_;
    }
    followHand(body, monitor, *chosen, body.arm(*chosen));
    return out_;
}

void PointerSteering::followHand(const BodyFrame& body, const ScreenRect& monitor, Hand hand, const ArmJoints& arm) {
    const HandOffset reading = handOffset(arm, userRight_);
    const bool newSource = !hand_ || *hand_ != hand;
    HandTrack::Verdict verdict;
    if (newSource) {
        track_.reset(reading, body.time);
        press_.restart();
        verdict.pressSample = arm.handConfidence >= kPressConfidence;
    } else {
        verdict = track_.accept(reading, body.time, arm.handConfidence);
        if (!verdict.accepted) {
            missing(body.time);
            return;
        }
        if (verdict.jumped) press_.restart();
    }
    hand_ = hand;
    lastSteered_ = body.time;
    steer(body.time, monitor, newSource, verdict.pressSample);
}

void PointerSteering::steer(double time, const ScreenRect& monitor, bool newSource, bool pressSample) {
    const Zone zone = zoneFor(settings_, *hand_, arm_.metres());
    const ScreenPoint raw = mapZoneToMonitor(zone, track_.steering(), monitor);
    const ScreenPoint filtered = smooth(raw, time, newSource, monitor);

    const PressDetector::Result press =
        pressSample ? press_.update(time, true, track_.smoothed()) : press_.unchanged();
    updateHold(press, filtered);
    const ScreenPoint shown = out_.holding ? holdPoint_ : clampTo(monitor, ease_.apply(filtered));

    out_.steering = true;
    out_.hand = *hand_;
    out_.pointer = shown;
    out_.raw = raw;
    out_.pressed = press_.pressed();
    out_.buttonDown = press.down;
    out_.buttonUp = out_.buttonUp || press.up;
    out_.ring = press.progress;
    if (press.down) countClick(time);

    const DwellDetector::Result dwell = dwell_.update(time, !out_.holding && !out_.pressed, shown);
    if (dwell.click) {
        out_.buttonDown = out_.buttonUp = true;
        countClick(time);
    }
    if (dwell.progress > out_.ring) out_.ring = dwell.progress;
    remember(time, shown);
    shownOnce_ = true;
}

ScreenPoint PointerSteering::smooth(ScreenPoint raw, double time, bool newSource, const ScreenRect& monitor) {
    if (newSource) {
        filterX_.reset(raw.x, time);
        filterY_.reset(raw.y, time);
        if (shownOnce_) ease_.start(out_.pointer, raw);
        steadied_ = raw;
        band_.reset(time, raw);
        return raw;
    }
    const ScreenPoint filtered{filterX_.filter(raw.x, time), filterY_.filter(raw.y, time)};
    steadied_ = pullWithin(steadied_, filtered, band_.update(time, raw, filtered));
    steadied_.x = onEdge(steadied_.x, filtered.x, raw.x, monitor.x, monitor.x + monitor.width - 1.0f);
    steadied_.y = onEdge(steadied_.y, filtered.y, raw.y, monitor.y, monitor.y + monitor.height - 1.0f);
    return steadied_;
}

void PointerSteering::updateHold(const PressDetector::Result& press, ScreenPoint filtered) {
    if (press.down) pressedAt_ = track_.smoothed();
    const bool pushing = press.progress >= kHoldProgress;
    if (!out_.holding && pushing && (!press_.pressed() || press.down)) {
        out_.holding = true;
        holdPoint_ = shownAt(press.pushStart);
        if (std::hypot(holdPoint_.x - out_.pointer.x, holdPoint_.y - out_.pointer.y) > kHoldReturn)
            holdPoint_ = out_.pointer;
        return;
    }
    if (!out_.holding) return;
    const HandOffset hand = track_.smoothed();
    const bool dragging =
        press_.pressed() && std::hypot(hand.x - pressedAt_.x, hand.y - pressedAt_.y) > kDragStart;
    // The frame that releases the button still holds, so a click comes up where it went down.
    if (dragging || (!pushing && !press.up)) {
        out_.holding = false;
        ease_.start(holdPoint_, filtered);
    }
}

ScreenPoint PointerSteering::shownAt(double time) const {
    if (historyCount_ == 0) return out_.pointer;
    // Newest first: the last point shown at or before `time`, else the oldest kept.
    ScreenPoint point = out_.pointer;
    for (int i = 1; i <= historyCount_; ++i) {
        const Shown& s = history_[(historyNext_ - i + kHistory) % kHistory];
        point = s.point;
        if (s.time <= time) break;
    }
    return point;
}

void PointerSteering::remember(double time, ScreenPoint point) {
    history_[historyNext_] = Shown{time, point};
    historyNext_ = (historyNext_ + 1) % kHistory;
    if (historyCount_ < kHistory) ++historyCount_;
}

void PointerSteering::countClick(double time) {
    ++out_.clicks;
    flashUntil_ = time + kFlashTime;
    out_.flash = true;
}

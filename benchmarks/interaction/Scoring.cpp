/*
 * Compares the replayed frames of one scene with its script and with the recorded true hand, and
 * gathers the figures in one SceneScore. scoreScene runs four passes over the same frames; each
 * pass fills its own fields and reads none of the others', so their order does not matter. TrueAim
 * gives the presses and the sweep their reference point on the monitor. The frames must be in time
 * order, because the searches take the last or the first match as the nearest in time.
 */
#include "Scoring.h"

#include <algorithm>
#include <cmath>

#include "InteractionZone.h"

namespace interactionbench {

namespace {

using interactiontest::ReplayFrame;

// Scripted presses get their button within this long of the push's start.
constexpr double kPressWindow = 0.8;
// A rest's first part is the hand settling, and the filter with it.
constexpr double kSettle = 0.4;
// The corner counts as reached this close, px.
constexpr double kCornerTolerance = 2.0;

double distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The last frame at or before `time`.
const ReplayFrame* frameAt(const std::vector<ReplayFrame>& frames, double time) {
    // Stays null when every frame is later than `time`; callers must check. The small tolerance
    // keeps a frame whose time differs from `time` by rounding alone.
    const ReplayFrame* found = nullptr;
    for (const ReplayFrame& f : frames)
        if (f.time <= time + 1e-6) found = &f;
    return found;
}

// Where the scripted hand truly aims: its true offset in its zone for the true arm.
struct TrueAim {
    // References only, so a TrueAim must not outlive the arguments scoreScene builds it from.
    const SceneScript& script;
    const InteractionSettings& settings;
    const ScreenRect& monitor;

    ScreenPoint operator()(const ReplayFrame& f) const {
        // Chosen by the script, not by f.out.hand: when the other hand steers, the error is still
        // measured against the scripted one.
        const HandOffset& hand = script.hand == Hand::Left ? f.trueLeft : f.trueRight;
        return mapZoneToMonitor(zoneFor(settings, script.hand, f.trueArmLength), hand, monitor);
    }
};

void scorePresses(const SceneScript& script, const std::vector<ReplayFrame>& frames, const TrueAim& trueTarget,
                  SceneScore& s) {
    // One flag per frame, so a button down answers at most one press; those left over become the
    // false clicks.
    std::vector<bool> matched(frames.size(), false);
    for (const ScriptedPress& p : script.presses) {
        ++s.scriptedPresses;
        // Null if the recording starts after the push; the press then still counts, without
        // landing, aim or drag figures.
        const ReplayFrame* rest = frameAt(frames, p.start);
        for (size_t i = 0; i < frames.size(); ++i) {
            const ReplayFrame& f = frames[i];
            // Both ends are inclusive: a push at 2.6 s accepts a button down from 2.6 to 3.4 s.
            // The first match ends the search, so a second one in the window counts as a false
            // click unless another press claims it.
            if (!f.out.buttonDown || matched[i] || f.time < p.start || f.time > p.start + kPressWindow) continue;
            matched[i] = true;
            ++s.detectedPresses;
            s.latencies.push_back(f.time - p.start);
            if (rest) s.landings.push_back(distance(f.out.pointer, rest->out.pointer));
            // Measured against the aim at rest, because the push itself may move the hand.
            if (rest) s.aims.push_back(distance(f.out.pointer, trueTarget(*rest)));
            const ReplayFrame* dragEnd = p.dragEnd > 0 ? frameAt(frames, p.dragEnd) : nullptr;
            // Pairs the press with the next button up; if none follows, the drag adds no share. A
            // pointer moving 450 px while the true aim moves 500 px gives 0.9.
            for (size_t j = i + 1; dragEnd && rest && j < frames.size(); ++j) {
                if (!frames[j].out.buttonUp) continue;
                const double trueLength = distance(trueTarget(*dragEnd), trueTarget(*rest));
                s.dragShares.push_back(distance(frames[j].out.pointer, f.out.pointer) / trueLength);
                break;
            }
            break;
        }
    }
    for (size_t i = 0; i < frames.size(); ++i) s.falseClicks += frames[i].out.buttonDown && !matched[i];
}

void scoreRests(const SceneScript& script, const std::vector<ReplayFrame>& frames, const ScreenRect& monitor,
                SceneScore& s) {
    // The last pixels, not the size: 1919 and 1079 on a 1920x1080 monitor. The order must match
    // that of the rests, which are paired with corners by index.
    const ScreenPoint corners[4] = {{0, 0},
                                    {float(monitor.width - 1), 0},
                                    {float(monitor.width - 1), float(monitor.height - 1)},
                                    {0, float(monitor.height - 1)}};
    if (script.corners) s.cornersScripted = 4;
    for (size_t r = 0; r < script.rests.size(); ++r) {
        const Interval& rest = script.rests[r];
        double sx = 0, sy = 0, sxx = 0, syy = 0, nearest = 1e9;
        int n = 0;
        for (const ReplayFrame& f : frames) {
            // A rest from 1.6 to 2.6 s is judged from 2.0 s on, and frames without steering are
            // left out.
            if (f.time < rest.from + kSettle || f.time > rest.to || !f.out.steering) continue;
            const ScreenPoint p = f.out.pointer;
            sx += p.x, sy += p.y, sxx += double(p.x) * p.x, syy += double(p.y) * p.y, ++n;
            if (script.corners && r < 4) nearest = std::min(nearest, distance(p, corners[r]));
        }
        // Root of the x variance plus the y variance, from running sums. For x = 10 and 12 with y
        // = 0: (244 - 22 * 22 / 2) / 2 = 1, so 1 px. Rounding can push the variance of a still
        // pointer just below zero, hence the max; a single frame gives no jitter.
        if (n > 1) s.jitters.push_back(std::sqrt(std::max(0.0, (sxx - sx * sx / n + syy - sy * sy / n) / n)));
        if (script.corners && r < 4 && nearest <= kCornerTolerance) ++s.cornersReached;
    }
}

// When the x of a point goes 90 % of the way from the sweep's start to its end.
template <typename Pick>
double crossing(const std::vector<ReplayFrame>& frames, const Interval& sweep, Pick pick) {
    const ReplayFrame* a = frameAt(frames, sweep.from);
    // Read 0.4 s after the sweep, so that a pointer trailing the hand has time to arrive before
    // its end point is taken.
    const ReplayFrame* b = frameAt(frames, sweep.to + 0.4);
    if (!a || !b) return -1;
    // From 200 to 1200 the mark is 1100; from 1200 to 200 it is 300, and the comparison below
    // turns round.
    const double from = pick(*a), to = pick(*b), mark = from + 0.9 * (to - from);
    for (const ReplayFrame& f : frames)
        if (f.time >= sweep.from && (to > from ? pick(f) >= mark : pick(f) <= mark)) return f.time;
    return -1;
}

void scoreSweep(const SceneScript& script, const std::vector<ReplayFrame>& frames, const TrueAim& trueTarget,
                SceneScore& s) {
    if (script.sweep.to <= script.sweep.from) return;
    const double shown = crossing(frames, script.sweep, [](const ReplayFrame& f) { return f.out.pointer.x; });
    const double raw = crossing(frames, script.sweep, [](const ReplayFrame& f) { return f.out.raw.x; });
    // Each signal is timed against 90 % of its own travel, so a constant offset between pointer
    // and hand does not show up as lag.
    const double truth =
        crossing(frames, script.sweep, [&](const ReplayFrame& f) { return trueTarget(f).x; });
    if (shown >= 0 && truth >= 0) s.lagBehindHand = shown - truth;
    if (shown >= 0 && raw >= 0) s.lagBehindTracker = shown - raw;
}

// From the first rest or press to the last one's end, or over the whole recording
// when the scene scripts none.
void scoreSteering(const SceneScript& script, const std::vector<ReplayFrame>& frames, SceneScore& s) {
    double from = 1e9, to = -1;
    for (const Interval& r : script.rests) from = std::min(from, r.from), to = std::max(to, r.to);
    // A drag stretches the span to its end: rest 1.6 to 2.6 with a drag to 4.3 gives 1.6 to 4.3. A
    // click's dragEnd of 0 loses to its start.
    for (const ScriptedPress& p : script.presses) to = std::max(to, std::max(p.start, p.dragEnd));
    if (to < 0) from = 0, to = 1e9;
    int frameCount = 0, tracked = 0, steered = 0;
    for (const ReplayFrame& f : frames) {
        if (f.time < from || f.time > to) continue;
        ++frameCount;
        tracked += f.body.tracked;
        steered += f.out.steering && f.out.hand == script.hand;
    }
    s.trackedShare = frameCount ? double(tracked) / frameCount : 0;
    s.steeredShare = frameCount ? double(steered) / frameCount : 0;
}

}  // namespace

// `settings` and `monitor` must be those of the replay; otherwise the true aim is mapped
// differently from the pointer it is compared with.
SceneScore scoreScene(const SceneScript& script, const std::vector<ReplayFrame>& frames,
                      const InteractionSettings& settings, const ScreenRect& monitor) {
    SceneScore s;
    if (frames.empty()) return s;
    const TrueAim trueTarget{script, settings, monitor};
    s.seconds = frames.back().time - frames.front().time;
    scorePresses(script, frames, trueTarget, s);
    scoreRests(script, frames, monitor, s);
    scoreSweep(script, frames, trueTarget, s);
    scoreSteering(script, frames, s);
    const ReplayFrame& last = frames.back();
    // Zone and divisor both use the last frame's true arm length, so the ratio is free of units.
    s.cornerReach =
        farthestCornerDistance(zoneFor(settings, script.hand, last.trueArmLength)) / last.trueArmLength;
    return s;
}

}  // namespace interactionbench

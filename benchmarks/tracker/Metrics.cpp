/*
 * Scores how well tracked users match the true people of a scene, and what the tracking costs.
 * score() walks the played frames, finds the truth for each by frame id and passes both to a
 * Scorer, which gathers histories per person and per user id. Figures that need the whole
 * recording, such as delays and losses, are settled in its finish(), after the last frame. Cost is
 * worked out separately, by comparing a playback with users to one with depth alone.
 * SceneScore::add() then merges scenes into a total.
 */
#include "Metrics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace bench {
namespace {

// Turns frame counts into seconds: 45 frames are 1.5 s.
constexpr double kFps = 30.0;
// A person counts as visible (a person-frame to be tracked) with this many pixels, the
// head in view and the shoulder line: both shoulders, or the neck and one shoulder (turned
// aside). The chest need not show: at a desk it is below the image or behind the arms.
constexpr int kMinVisiblePixels = 2000;
constexpr int kWarmUpFrames = 30;        // cost is measured after the first second
constexpr int kReuseWindowFrames = 30;   // an id back within 1 s of its loss is reused
constexpr int kFalseUserFrames = 15;     // half a second matching no person makes a false user
constexpr int kMergedFrames = 5;         // a merge shorter than this is a crossing's blink
constexpr int kJudgedFrames = 30;        // a person never tracked counts once in view this long
constexpr int kStillWindowFrames = 60;   // standing still: over the first 2 s ...
constexpr float kStillMm = 200.0f;       // ... the torso moves less than this on the floor
constexpr float kSwapMarginMm = 100.0f;  // left and right crossed fit better by this much
constexpr float kSwapMinSeparationMm = 200.0f;  // sides nearer than this are not judged
constexpr float kReported = 0.5f;        // confidence from which a joint counts as reported
constexpr float kFullConfidence = 0.999f;
constexpr int kHead = 0, kNeck = 1, kTorso = 2, kLeftShoulder = 3, kRightShoulder = 6;
constexpr int kSidePairs[][2] = {{4, 7}, {5, 8}, {10, 13}, {11, 14}};  // elbows, hands, knees, feet

bool visible(const scenes::PersonTruth& p) {
    const bool left = p.joints[kLeftShoulder].visible, right = p.joints[kRightShoulder].visible;
    const bool shoulderLine = (left && right) || (p.joints[kNeck].visible && (left || right));
    return p.visiblePixels >= kMinVisiblePixels && p.joints[kHead].visible && shoulderLine;
}

float dist3(const std::array<float, 3>& a, const scenes::Vec3& b) {
    return std::sqrt((a[0] - b.x) * (a[0] - b.x) + (a[1] - b.y) * (a[1] - b.y) + (a[2] - b.z) * (a[2] - b.z));
}

const UserSample* sampleOf(const FrameRecord& r, uint32_t id) {
    for (const UserSample& u : r.users)
        if (u.id == id) return &u;
    return nullptr;
}

// Frame numbers are -1 until the event happens, and lastOwner is 0 until a user has owned the
// person. lastSeen moves with any visible pixel, while appeared and visibleFrames need the
// stricter visible() test.
struct PersonTrack {
    int appeared = -1, owned = -1, tracked = -1, lastSeen = -1, mergedFrames = 0, visibleFrames = 0;
    uint32_t lastOwner = 0;
    bool atStart = false;
};

// Expects frame() in playing order and then finish() once. It writes straight into the caller's
// score and keeps pointers to the truth frames, so both must outlive it.
class Scorer {
public:
    Scorer(SceneScore* s, int persons) : s_(*s), people_(persons) { s_.persons = persons; }

    void frame(int f, const FrameRecord& r, const scenes::TruthFrame& truth, const Ownership& own) {
        s_.maxUsers = std::max(s_.maxUsers, int(r.users.size()));
        countReusedIds(f, r);
        // The clock for people present from the beginning starts at the first frame with a depth
        // reading, as nobody can be found before that.
        if (start_ < 0 && !own.blank) start_ = f;
        std::vector<bool> isVisible(truth.persons.size());
        for (size_t k = 0; k < truth.persons.size(); ++k) {
            const scenes::PersonTruth& p = truth.persons[k];
            PersonTrack& t = people_[k];
            isVisible[k] = visible(p);
            if (p.visiblePixels > 0) t.lastSeen = f;
            if (!isVisible[k]) continue;
            if (t.appeared < 0) t.appeared = f;
            ++t.visibleFrames;
            if (f == start_) t.atStart = true;
            personFrame(f, r, p, k, own, t);
        }
        // Comes after the loop because it needs the visibility of all persons.
        countMerges(truth, own, isVisible);
        countFalseUsers(own);
        // Indexed by played frame, so frames skipped for lack of truth leave null entries.
        if (int(torsos_.size()) <= f) torsos_.resize(f + 1, nullptr);
        torsos_[f] = &truth;
    }

    void finish(const std::map<uint32_t, int>& lostFrame, int frames) {
        for (size_t k = 0; k < people_.size(); ++k) {
            const PersonTrack& t = people_[k];
            // A delay of -1 stands for never. Someone never tracked is listed only after 30
            // visible frames, so a brief appearance is not held against the tracker.
            if (t.tracked >= 0) s_.trackedAfterS.push_back((t.tracked - t.appeared) / kFps);
            else if (t.visibleFrames >= kJudgedFrames) s_.trackedAfterS.push_back(-1.0);
            // Someone found is judged at once, someone not found only after 60 visible frames.
            // With start_ at 10 and a first owner at frame 25, the delay is 0.5 s.
            if (t.atStart && stillAtStart(int(k)) && (t.owned >= 0 || t.visibleFrames >= kStillWindowFrames))
                s_.stillFoundAfterS.push_back(t.owned >= 0 ? (t.owned - start_) / kFps : -1.0);
            if (t.mergedFrames >= kMergedFrames) ++s_.mergedPersons;
            // A person still showing in the last frame has not left, so no loss is expected.
            const bool left = t.lastSeen >= 0 && t.lastSeen + 1 < frames;
            if (left && t.lastOwner) {
                auto it = lostFrame.find(t.lastOwner);
                // The id's last lost event must not precede the person's last frame, or the loss
                // is recorded as -1. Last seen at 100 and lost at 130 gives 1 s.
                s_.lostAfterS.push_back(it != lostFrame.end() && it->second >= t.lastSeen
                                            ? (it->second - t.lastSeen) / kFps
                                            : -1.0);
            }
        }
        // Judged by the longest run, so an id counts at most once however many times it strays.
        for (const auto& [id, run] : longestOnNoPerson_)
            if (run >= kFalseUserFrames) ++s_.falseUsers;
    }

private:
    void personFrame(int f, const FrameRecord& r, const scenes::PersonTruth& p, size_t k, const Ownership& own,
                     PersonTrack& t) {
        // Counted before the early returns, so frames without an owner or a skeleton still weigh
        // against the tracked share.
        ++s_.visibleFrames;
        const uint32_t owner = ownerOf(own, p.id);
        if (!owner) return;
        if (t.owned < 0) t.owned = f;
        // Frames without an owner leave lastOwner alone: user 1, none, user 1 is no switch, while
        // user 1, none, user 2 is one.
        if (t.lastOwner && t.lastOwner != owner) ++s_.idSwitches;
        t.lastOwner = owner;
        const UserSample* u = sampleOf(r, owner);
        // A user can own the pixels before its skeleton is tracked, which is why owned and tracked
        // are kept apart.
        if (!u || !u->tracking) return;
        ++s_.trackedFrames;
        if (t.tracked < 0) t.tracked = f;
        static const std::array<bool, kJoints> kNone{};
        scoreJoints(*u, p, k < own.jointOnOwnBody.size() ? own.jointOnOwnBody[k] : kNone);
    }

    // A joint counts as in view when the truth sees it or its pixel shows the person's
    // own body; hidden only when out of the image or behind something else.
    void scoreJoints(const UserSample& u, const scenes::PersonTruth& p, const std::array<bool, kJoints>& onOwnBody) {
        for (int j = 0; j < kJoints; ++j) {
            if (p.joints[j].visible || onOwnBody[j]) {
                ++s_.visibleJoints;
                // A joint in view but below the confidence limit lowers the reported share and
                // adds no error.
                if (u.confidence[j] < kReported) continue;
                ++s_.reportedJoints;
                s_.jointErrors[j].push_back(dist3(u.joints[j], p.joints[j].real));
            } else {
                ++s_.hiddenJoints;
                if (u.confidence[j] >= kFullConfidence) ++s_.hiddenAtFull;
            }
        }
        // Compares each pair of sides as reported and with left and right exchanged. With true
        // hands 300 mm apart and the reported ones exactly reversed, straight is 600 and crossed
        // is 0, so the frame counts as swapped. One such pair is enough.
        bool checked = false, swapped = false;
        for (const auto& pair : kSidePairs) {
            const scenes::JointTruth &l = p.joints[pair[0]], &r = p.joints[pair[1]];
            if (!l.visible || !r.visible || u.confidence[pair[0]] < kReported || u.confidence[pair[1]] < kReported)
                continue;
            if (length(l.real - r.real) < kSwapMinSeparationMm) continue;
            checked = true;
            const float straight = dist3(u.joints[pair[0]], l.real) + dist3(u.joints[pair[1]], r.real);
            const float crossed = dist3(u.joints[pair[0]], r.real) + dist3(u.joints[pair[1]], l.real);
            if (crossed + kSwapMarginMm < straight) swapped = true;
        }
        // The flags add 0 or 1, so a frame counts once however many pairs were checked.
        s_.swapCheckedFrames += checked;
        s_.swapFrames += swapped;
    }

    // Catches an id given out again too soon, either in the very frame of its lost event or within
    // the window after it.
    void countReusedIds(int f, const FrameRecord& r) {
        std::set<uint32_t> present;
        for (const UserSample& u : r.users) present.insert(u.id);
        for (uint32_t id : r.lost) {
            if (present.count(id)) ++s_.idsReused;  // handed to a newcomer in the frame it was freed
            else lostAt_[id] = f;
        }
        for (uint32_t id : present) {
            auto it = lostAt_.find(id);
            if (it == lostAt_.end() || previous_.count(id)) continue;
            // Lost at frame 100, an id back at 130 counts and one back at 131 does not. The entry
            // is erased either way, so one loss is judged once.
            if (f - it->second <= kReuseWindowFrames) ++s_.idsReused;
            lostAt_.erase(it);
        }
        previous_ = std::move(present);
    }

    // A user covering two or more visible people adds a merged frame to each of them. The frames
    // need not be consecutive.
    void countMerges(const scenes::TruthFrame& truth, const Ownership& own, const std::vector<bool>& isVisible) {
        for (const UserShare& u : own.users) {
            std::vector<size_t> covered;
            for (size_t k = 0; k < truth.persons.size(); ++k)
                if (isVisible[k] && covers(own, u.user, truth.persons[k].id)) covered.push_back(k);
            if (covered.size() < 2) continue;
            for (size_t k : covered) ++people_[k].mergedFrames;
        }
    }

    void countFalseUsers(const Ownership& own) {
        std::map<uint32_t, int> runs;
        for (const UserShare& u : own.users) {
            if (!matchesNoPerson(own, u.user)) continue;
            // An id not in the map starts from 0, so its first frame makes a run of 1.
            const int run = runOnNoPerson_[u.user] + 1;
            runs[u.user] = run;
            int& longest = longestOnNoPerson_[u.user];
            longest = std::max(longest, run);
        }
        // The new map holds just the ids that matched no person in this frame. Replacing the old
        // one resets the run of every other id.
        runOnNoPerson_ = std::move(runs);
    }

    // Measures distance from the first torso position, not from frame to frame, so slow drift
    // counts as moving too. Height is ignored. A recording shorter than the window is judged on
    // the frames it has, and a frame without truth makes the answer false. finish() asks only for
    // people with atStart set, so start_ is valid here.
    bool stillAtStart(int k) const {
        const scenes::Vec3* first = nullptr;
        const int end = std::min(int(torsos_.size()), start_ + kStillWindowFrames);
        for (int f = start_; f < end; ++f) {
            if (!torsos_[f] || k >= int(torsos_[f]->persons.size())) return false;
            const scenes::Vec3& torso = torsos_[f]->persons[k].joints[kTorso].real;
            if (!first) first = &torso;
            if (std::hypot(torso.x - first->x, torso.z - first->z) >= kStillMm) return false;
        }
        return first != nullptr;
    }

    SceneScore& s_;
    std::vector<PersonTrack> people_;
    int start_ = -1;
    std::map<uint32_t, int> lostAt_, runOnNoPerson_, longestOnNoPerson_;
    std::set<uint32_t> previous_;
    std::vector<const scenes::TruthFrame*> torsos_;  // per played frame (null: no truth)
};

// Subtracts the mean cost of depth alone from each frame with users, which keeps the baseline's
// own jitter out of the 95th percentile. With 30 common frames or fewer, the cost fields keep
// their defaults and costScenes is not set.
void scoreCost(const PlaybackResult& withUsers, const PlaybackResult& depthOnly, SceneScore* s) {
    const size_t n = std::min(withUsers.frames.size(), depthOnly.frames.size());
    if (n <= size_t(kWarmUpFrames)) return;
    double baseline = 0;
    for (size_t f = kWarmUpFrames; f < n; ++f) {
        baseline += depthOnly.frames[f].cpuMs;
    }
    const double counted = double(n - kWarmUpFrames);
    baseline /= counted;
    std::vector<double> extra;
    double allocations = 0;
    for (size_t f = kWarmUpFrames; f < n; ++f) {
        extra.push_back(withUsers.frames[f].cpuMs - baseline);
        // Converted before subtracting, because a frame with fewer allocations than its
        // counterpart may give a negative difference.
        allocations += double(withUsers.frames[f].allocations) - double(depthOnly.frames[f].allocations);
    }
    double sum = 0;
    for (double e : extra) sum += e;
    s->costScenes = 1;
    s->moduleMsPerFrame = sum / counted;
    if (s->persons <= 2) s->moduleMsUpToTwo = s->moduleMsPerFrame;
    // Kept as a sum beside costScenes, so that totals over several scenes can still yield a mean.
    s->sumModuleMs = s->moduleMsPerFrame;
    std::sort(extra.begin(), extra.end());
    // With 270 counted frames this is index 256 of the sorted list.
    s->moduleMsP95 = extra[std::min(extra.size() - 1, extra.size() * 95 / 100)];
    s->allocationsPerFrame = allocations / counted;
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// Counts add up and lists are joined, but the per-frame costs and maxUsers take the larger value,
// so a total shows its worst scene.
void SceneScore::add(const SceneScore& o) {
    scenes += o.scenes;
    persons += o.persons;
    visibleFrames += o.visibleFrames;
    trackedFrames += o.trackedFrames;
    append(trackedAfterS, o.trackedAfterS);
    append(stillFoundAfterS, o.stillFoundAfterS);
    falseUsers += o.falseUsers;
    mergedPersons += o.mergedPersons;
    idSwitches += o.idSwitches;
    idsReused += o.idsReused;
    append(lostAfterS, o.lostAfterS);
    for (int j = 0; j < kJoints; ++j) append(jointErrors[j], o.jointErrors[j]);
    visibleJoints += o.visibleJoints;
    reportedJoints += o.reportedJoints;
    hiddenJoints += o.hiddenJoints;
    hiddenAtFull += o.hiddenAtFull;
    swapCheckedFrames += o.swapCheckedFrames;
    swapFrames += o.swapFrames;
    maxUsers = std::max(maxUsers, o.maxUsers);
    moduleMsPerFrame = std::max(moduleMsPerFrame, o.moduleMsPerFrame);
    moduleMsP95 = std::max(moduleMsP95, o.moduleMsP95);
    moduleMsUpToTwo = std::max(moduleMsUpToTwo, o.moduleMsUpToTwo);
    allocationsPerFrame = std::max(allocationsPerFrame, o.allocationsPerFrame);
    sumModuleMs += o.sumModuleMs;
    costScenes += o.costScenes;
}

SceneScore score(const std::vector<scenes::TruthFrame>& truth, const PlaybackResult& withUsers,
                 const std::vector<Ownership>& ownership, const PlaybackResult& depthOnly) {
    SceneScore s;
    s.scenes = 1;
    std::map<uint32_t, const scenes::TruthFrame*> truthById;
    // Looked up by frame id because a played frame's position need not match its place in the
    // truth. The map points into truth and copies nothing.
    for (const auto& t : truth) truthById[uint32_t(t.frameId)] = &t;
    Scorer scorer(&s, truth.empty() ? 0 : int(truth[0].persons.size()));
    std::map<uint32_t, int> lostFrame;  // id -> the last frame with its lost event
    const size_t frames = std::min(withUsers.frames.size(), ownership.size());
    for (size_t f = 0; f < frames; ++f) {
        const FrameRecord& r = withUsers.frames[f];
        // Recorded even for frames without truth, so a loss there is not missed. A later event for
        // the same id overwrites the earlier one.
        for (uint32_t id : r.lost) lostFrame[id] = int(f);
        auto it = truthById.find(r.frameId);
        if (it != truthById.end()) scorer.frame(int(f), r, *it->second, ownership[f]);
    }
    scorer.finish(lostFrame, int(frames));
    // Reads s.persons, which the Scorer's constructor has set by now.
    scoreCost(withUsers, depthOnly, &s);
    return s;
}

}  // namespace bench

/*
 * Turns two playbacks of one scene, with and without the user node, into a SceneScore. score walks
 * the frames of the first run, finds each one's truth by frame id and calls match twice: once
 * strictly for skeletons, once loosely for identities. Per-person and per-user state gathered in
 * that walk then yields the delays, lost events and false users. Cost comes last, from comparing
 * both runs by frame index.
 */
#include "Scoring.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bench {
namespace {

constexpr double kFps = 30.0;
// Pixels a person must show to count as visible; exactly 2000 is enough.
constexpr int kMinVisiblePixels = 2000;
constexpr float kTorsoMatchMm = 400.0f;  // a tracked skeleton's torso to the person's
constexpr float kComMatchMm = 600.0f;    // any user's centre of mass to the person's torso (floor plane)
constexpr int kWarmUpFrames = 30;
// Indexes into the joint arrays, used for users and truth alike, so both must keep the same joint
// order.
constexpr int kHead = 0, kTorso = 2;

bool visible(const scenes::PersonTruth& p) {
    return p.visiblePixels >= kMinVisiblePixels && p.joints[kHead].visible && p.joints[kTorso].visible;
}

float dist3(const float a[3], const scenes::Vec3& b) {
    return std::sqrt((a[0] - b.x) * (a[0] - b.x) + (a[1] - b.y) * (a[1] - b.y) + (a[2] - b.z) * (a[2] - b.z));
}

// Leaves out y, so a centre of mass that sits higher or lower than the torso costs no distance.
float distFloor(const float a[3], const scenes::Vec3& b) { return std::hypot(a[0] - b.x, a[2] - b.z); }

// Greedy one-to-one matching of users to persons by a distance below a limit.
template <class Distance>
std::vector<int> match(const std::vector<UserSample>& users, const std::vector<scenes::PersonTruth>& persons,
                       const std::vector<bool>& eligible, float limit, Distance distance) {
    // Holds one person index per user, -1 where nobody matched. The nearest pairs are settled
    // first: with a limit of 400 and distances A-P 100, B-P 50 and A-Q 300, B takes P, A-P is
    // skipped and A gets Q.
    std::vector<int> personOfUser(users.size(), -1);
    std::vector<std::tuple<float, int, int>> pairs;
    for (size_t u = 0; u < users.size(); ++u)
        for (size_t p = 0; p < persons.size(); ++p) {
            if (!eligible[p]) continue;
            const float d = distance(users[u], persons[p]);
            if (d < limit) pairs.emplace_back(d, static_cast<int>(u), static_cast<int>(p));
        }
    // Tuples sort by distance, then user index, then person index, so ties always resolve the same
    // way.
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> personTaken(persons.size(), false);
    for (const auto& [d, u, p] : pairs) {
        if (personOfUser[u] >= 0 || personTaken[p]) continue;
        personOfUser[u] = p;
        personTaken[p] = true;
    }
    return personOfUser;
}

}  // namespace

SceneScore score(const std::string& name, const std::vector<scenes::TruthFrame>& truth,
                 const PlaybackResult& withUsers, const PlaybackResult& depthOnly) {
    SceneScore s;
    s.name = name;
    std::map<uint32_t, const scenes::TruthFrame*> truthById;
    for (const auto& t : truth) truthById[t.frameId] = &t;
    // The first truth frame sets the size of all per-person arrays below. Persons are followed by
    // position, so later frames must list them in the same order and add none.
    s.persons = truth.empty() ? 0 : static_cast<int>(truth[0].persons.size());

    std::vector<int> appeared(s.persons, -1), trackedAt(s.persons, -1), lastSeen(s.persons, -1);
    std::vector<uint32_t> lastUser(s.persons, 0);
    std::map<uint32_t, std::pair<int, int>> userFrames;  // id -> (frames present, frames matched)
    std::map<uint32_t, int> lostFrame;                   // id -> last frame with its lost event
    std::vector<bool> wasMatchedId(s.persons, false);

    for (size_t f = 0; f < withUsers.frames.size(); ++f) {
        const FrameRecord& r = withUsers.frames[f];
        // Done before the truth lookup so that a lost event still counts on a frame without truth.
        // A repeated event for an id overwrites the earlier one.
        for (uint32_t id : r.lost) lostFrame[id] = static_cast<int>(f);
        auto it = truthById.find(r.frameId);
        if (it == truthById.end()) continue;
        const auto& persons = it->second->persons;
        s.maxUsers = std::max(s.maxUsers, static_cast<int>(r.users.size()));
        std::vector<bool> isVisible(persons.size()), present(persons.size());
        for (size_t p = 0; p < persons.size(); ++p) {
            isVisible[p] = visible(persons[p]);
            // A single pixel makes a person present, a much weaker test than visible. Presence
            // decides when someone leaves and who may own an identity; visibility decides the
            // tracking figures.
            present[p] = persons[p].visiblePixels > 0;
            if (present[p]) lastSeen[p] = static_cast<int>(f);
            if (isVisible[p] && appeared[p] < 0) appeared[p] = static_cast<int>(f);
        }
        // Skeletons: tracked users against visible persons, torso to torso.
        const auto skeletonMatch = match(r.users, persons, isVisible, kTorsoMatchMm,
                                         [](const UserSample& u, const scenes::PersonTruth& p) {
                                             // The huge distance is above any limit, which keeps
                                             // users without a skeleton out of the pairs.
                                             return u.tracking ? dist3(u.joints[kTorso].data(), p.joints[kTorso].real)
                                                               : 1e30f;
                                         });
        std::vector<bool> tracked(persons.size(), false);
        for (size_t u = 0; u < r.users.size(); ++u) {
            const int p = skeletonMatch[u];
            if (p < 0) continue;
            tracked[p] = true;
            for (int j = 0; j < kJoints; ++j)
                if (r.users[u].confidence[j] >= 0.5f)
                    s.jointErrors[j].push_back(dist3(r.users[u].joints[j].data(), persons[p].joints[j].real));
        }
        for (size_t p = 0; p < persons.size(); ++p) {
            if (!isVisible[p]) continue;
            ++s.visibleFrames;
            if (tracked[p]) {
                ++s.trackedFrames;
                if (trackedAt[p] < 0) trackedAt[p] = static_cast<int>(f);
            }
        }
        // Identities: every user against every person in view, by centre of mass.
        const auto idMatch = match(r.users, persons, present, kComMatchMm,
                                   [](const UserSample& u, const scenes::PersonTruth& p) {
                                       return distFloor(u.com, p.joints[kTorso].real);
                                   });
        for (size_t u = 0; u < r.users.size(); ++u) {
            auto& counts = userFrames[r.users[u].id];
            ++counts.first;
            const int p = idMatch[u];
            if (p < 0) continue;
            ++counts.second;
            // wasMatchedId stops the first match from counting as a switch. Frames without a match
            // change nothing, so ids 1, none, 1, 2 for one person give one switch.
            if (wasMatchedId[p] && lastUser[p] != r.users[u].id) ++s.idSwitches;
            lastUser[p] = r.users[u].id;
            wasMatchedId[p] = true;
        }
    }
    for (int p = 0; p < s.persons; ++p) {
        // A person who never became visible gets no entry at all, unlike one seen but never
        // tracked, who gets -1. Visible from frame 15 and tracked at 45 gives 30 / 30 = 1 second.
        if (appeared[p] >= 0)
            s.trackedAfterS.push_back(trackedAt[p] >= 0 ? (trackedAt[p] - appeared[p]) / kFps : -1.0);
        // Someone still present in the last frame has not left: with 300 frames, lastSeen 299
        // fails the test and 298 passes.
        const bool left = lastSeen[p] >= 0 && lastSeen[p] + 1 < static_cast<int>(withUsers.frames.size());
        if (left && wasMatchedId[p]) {
            // Only the id last matched to this person is looked up, and a lost event from before
            // they were last seen does not count. Last seen at frame 200 and lost at 260 gives 2
            // seconds.
            auto lostIt = lostFrame.find(lastUser[p]);
            s.lostAfterS.push_back(lostIt != lostFrame.end() && lostIt->second >= lastSeen[p]
                                       ? (lostIt->second - lastSeen[p]) / kFps
                                       : -1.0);
        }
    }
    // Ids present for fewer than 10 frames are ignored as too brief. Of 20 frames, 9 matched makes
    // a false user (18 < 20) and 10 does not.
    for (const auto& [id, counts] : userFrames)
        if (counts.first >= 10 && counts.second * 2 < counts.first) ++s.falseUsers;

    // Cost: the same frames with and without the user node, after the first second.
    std::vector<double> extra;
    double allocations = 0;
    // The shorter run sets the range. With no more than kWarmUpFrames frames, both loops are
    // skipped and the cost figures keep their zeros.
    const size_t n = std::min(withUsers.frames.size(), depthOnly.frames.size());
    double baseline = 0;
    int counted = 0;
    for (size_t f = kWarmUpFrames; f < n; ++f) {
        baseline += depthOnly.frames[f].cpuMs;
        s.coreMsPerFrame += depthOnly.frames[f].coreMs;
        ++counted;
    }
    if (counted) s.coreMsPerFrame /= counted;
    baseline = counted ? baseline / counted : 0;
    for (size_t f = kWarmUpFrames; f < n; ++f) {
        // CPU time is taken against the mean of the run without users, so single values can be
        // negative. Allocations are instead subtracted frame by frame.
        extra.push_back(withUsers.frames[f].cpuMs - baseline);
        allocations += static_cast<double>(withUsers.frames[f].allocations) -
                       static_cast<double>(depthOnly.frames[f].allocations);
    }
    if (!extra.empty()) {
        double sum = 0;
        for (double e : extra) sum += e;
        s.moduleMsPerFrame = sum / extra.size();
        std::sort(extra.begin(), extra.end());
        // Needs the sorted order; with 200 values it reads index 190.
        s.moduleMsP95 = extra[std::min(extra.size() - 1, extra.size() * 95 / 100)];
        s.allocationsPerFrame = allocations / extra.size();
    }
    return s;
}

}  // namespace bench

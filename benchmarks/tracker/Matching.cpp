#include "Matching.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {
namespace {

// A user owns a person when it has at least this share of the person's pixels: below
// it, the pixels are the edge a neighbour's segmentation bled into, not the person.
constexpr float kOwnedShare = 0.3f;
constexpr int kMinOwnedPixels = 200;     // fewer pixels of a person: too little to own
constexpr int kMinUserPixels = 300;      // a user this small is judged by nothing
constexpr int kUserIdSlots = 256;         // label values counted one by one; above: ignored
// Label maps fit a recording when every person's pixels with a reading match the truth's
// count to this many (the rendering is deterministic: any larger difference is a stale cache).
constexpr int kPixelCountSlack = 0;

const UserShare* find(const Ownership& frame, uint32_t user) {
    for (const UserShare& u : frame.users)
        if (u.user == user) return &u;
    return nullptr;
}

}  // namespace

void countOwnership(const uint16_t* users, const uint8_t* persons, const uint16_t* depth, int pixelCount,
                    int personCount, Ownership* out) {
    static thread_local std::vector<int> counts;  // [user][person id]
    const int stride = personCount + 1;
    counts.assign(size_t(kUserIdSlots) * stride, 0);
    out->personPixels.assign(stride, 0);
    out->blank = true;
    for (int i = 0; i < pixelCount; ++i) {
        if (depth[i] == 0) continue;
        out->blank = false;
        const int person = persons[i] <= personCount ? persons[i] : 0;
        ++out->personPixels[person];
        const int user = users ? users[i] : 0;
        if (user > 0 && user < kUserIdSlots) ++counts[size_t(user) * stride + person];
    }
    out->users.clear();
    for (int user = 1; user < kUserIdSlots; ++user) {
        const int* row = &counts[size_t(user) * stride];
        const int total = std::accumulate(row, row + stride, 0);
        if (total == 0) continue;
        UserShare share;
        share.user = uint32_t(user);
        share.pixels = total;
        share.onPerson.assign(row, row + stride);
        out->users.push_back(std::move(share));
    }
}

void markJointsOnOwnBody(const scenes::TruthFrame& truth, const uint8_t* persons, int width, int height,
                         Ownership* frame) {
    frame->jointOnOwnBody.assign(truth.persons.size(), {});
    for (size_t k = 0; k < truth.persons.size(); ++k)
        for (int j = 0; j < kJoints; ++j) {
            const scenes::Vec3& p = truth.persons[k].joints[j].projective;
            const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
            frame->jointOnOwnBody[k][j] = p.z > 0 && x >= 0 && y >= 0 && x < width && y < height &&
                                          persons[size_t(y) * width + x] == truth.persons[k].id;
        }
}

bool observeFrame(const FramePixels& px, const LabelMaps& labels, const std::vector<scenes::TruthFrame>& truth,
                  std::vector<uint8_t>* scratch, Ownership* out) {
    const int index = int(px.frameId) - 1;
    const int persons = truth.empty() ? 0 : int(truth[0].persons.size());
    if (index < 0 || index >= labels.frames() || index >= int(truth.size()) || truth[index].frameId != int(px.frameId))
        return false;
    labels.decode(index, scratch);
    countOwnership(px.users, scratch->data(), px.depth, px.width * px.height, persons, out);
    markJointsOnOwnBody(truth[index], scratch->data(), px.width, px.height, out);
    for (const scenes::PersonTruth& p : truth[index].persons)
        if (p.id > persons || std::abs(out->personPixels[p.id] - p.visiblePixels) > kPixelCountSlack) return false;
    return true;
}

uint32_t ownerOf(const Ownership& frame, int person) {
    uint32_t best = 0;
    int bestPixels = 0;
    for (const UserShare& u : frame.users)
        if (person < int(u.onPerson.size()) && u.onPerson[person] > bestPixels) {
            best = u.user;
            bestPixels = u.onPerson[person];
        }
    return best && covers(frame, best, person) ? best : 0;
}

bool covers(const Ownership& frame, uint32_t user, int person) {
    const UserShare* u = find(frame, user);
    if (!u || person >= int(u->onPerson.size())) return false;
    const int owned = u->onPerson[person];
    return owned >= kMinOwnedPixels && owned >= kOwnedShare * frame.personPixels[person];
}

bool matchesNoPerson(const Ownership& frame, uint32_t user) {
    const UserShare* u = find(frame, user);
    if (!u || u->pixels < kMinUserPixels) return false;
    for (size_t person = 1; person < u->onPerson.size(); ++person)
        if (covers(frame, user, int(person))) return false;
    return true;
}

}  // namespace bench

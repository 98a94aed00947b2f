#include "UserTracks.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

// The lifecycle's times (see UserTracks.h).
constexpr uint64_t kConfirmUs = 60000;        // evidence over this long (3 frames at 30 fps): a user
constexpr uint64_t kEvidenceGapUs = 250000;   // evidence missing longer: the candidate starts over
constexpr uint64_t kRetireStillUs = 3000000;  // a user neither showing a head nor moving this long
constexpr uint64_t kRetireSmallStillUs = 500000;  // ... and smaller than a person (a box left behind)
constexpr uint64_t kLostAfterUs = 750000;     // unseen this long: the user has left
constexpr uint64_t kIdRestUs = 1000000;       // a retired id is not handed out again this long

constexpr float kMinTrackAreaMm2 = 15000.0f; // less than this of a body counts as unseen
constexpr float kMinMovingAreaMm2 = 4000.0f; // cells changing depth this much: something moves (a hand)
constexpr float kReattachMm = 450.0f;        // a lost body found again near its last place...
constexpr float kReattachGrowthMmPerS = 1500.0f;  // ...farther the longer it was hidden
constexpr float kMaxReattachMm = 1100.0f;
constexpr float kLimbAttachMm = 1000.0f;     // a loose piece (a hand in front) joins a body this near
constexpr float kMaxLimbAreaMm2 = 150000.0f;
constexpr float kSharedBias = 0.8f;          // a shared cell prefers the track it had
constexpr float kMaxPieceGapMm = 800.0f;     // a body's pieces lie within an arm's length of its main piece

// Person-sized: a body seen from the front, possibly cut by the image edge.
constexpr float kMinPersonAreaMm2 = 100000.0f;
constexpr float kMinPersonExtentMm = 600.0f;
constexpr float kMinCutPersonExtentMm = 300.0f;   // head and shoulders above the image's bottom
constexpr float kMinCutPersonAreaMm2 = 50000.0f;
constexpr float kMaxPersonExtentMm = 2300.0f;
constexpr float kMinPersonWidthMm = 200.0f;
constexpr float kMaxPersonWidthMm = 2100.0f;
constexpr float kMaxPersonDepthMm = 1200.0f;
constexpr float kMinTopAboveFloorMm = 900.0f;
constexpr float kMinMovingPersonExtentMm = 1000.0f;  // a headless moving piece this tall (not an arm)
constexpr float kMaxBottomAboveFloorMm = 1100.0f;  // unless cut or hidden below
constexpr int kHiddenByMm = 300;

}  // namespace

UserTracks::UserTracks(int cellCount, int cellColumns)
    : labels_(cellCount, 0), previous_(cellCount, 0), labelled_(cellCount), cellList_(cellCount), evidence_(cellColumns) {}

int UserTracks::trackOfUser(UserId id) const {
    for (int t = 0; t < kMaxTracks; ++t)
        if (tracks_[t].isUser() && tracks_[t].id == id) return t;
    return -1;
}

int UserTracks::userCount() const {
    int n = 0;
    for (const Track& t : tracks_) n += t.isUser();
    return n;
}

const int* UserTracks::cellsOf(int index, int* count) const {
    *count = cellStart_[index + 1] - cellStart_[index];
    return cellList_.data() + cellStart_[index];
}

void UserTracks::personCells(uint8_t* out) const {
    std::array<uint8_t, kMaxTracks + 1> person{};
    for (int t = 0; t < kMaxTracks; ++t)
        person[t + 1] = tracks_[t].personLike() ? kPersonCell : tracks_[t].active() ? kCandidateCell : kNobodysCell;
    std::fill(out, out + labels_.size(), kNobodysCell);
    for (int k = 0; k < labelledCount_; ++k) out[labelled_[k]] = person[labels_[labelled_[k]]];
}

int UserTracks::freeTrack() const {
    for (int t = 0; t < kMaxTracks; ++t)
        if (!tracks_[t].active()) return t;
    return -1;
}

UserId UserTracks::freeUserId(uint64_t timestampUs) const {
    for (UserId id = 1; id <= kMaxUsers; ++id)
        if (trackOfUser(id) < 0 && timestampUs >= idRestsUntilUs_[id]) return id;
    return 0;
}

// The size of a body seen from the front, seated, or cut by the image's edge.
bool UserTracks::isPersonSized(const Component& c, int cellRows) {
    // Near the sensor the image's bottom may cut a body below the shoulders.
    const bool cutBelow = c.maxCy == cellRows - 1;
    if (c.areaMm2 < (cutBelow ? kMinCutPersonAreaMm2 : kMinPersonAreaMm2)) return false;
    const float extent = c.max.y - c.min.y;
    if (extent < (cutBelow ? kMinCutPersonExtentMm : kMinPersonExtentMm) || extent > kMaxPersonExtentMm) return false;
    const float width = c.max.x - c.min.x;
    return width >= kMinPersonWidthMm && width <= kMaxPersonWidthMm && c.max.z - c.min.z <= kMaxPersonDepthMm;
}

// Size and height of a standing, seated or partly hidden body: worth watching for a person's evidence.
bool UserTracks::isPersonSized(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                               int component) const {
    const Component& c = segments.component(component);
    if (!isPersonSized(c, cells.height())) return false;
    if (!floor.known()) return true;
    const bool cutBelow = c.maxCy == cells.height() - 1;
    float top = -1e9f, bottom = 1e9f;
    const int w = cells.width();
    for (int cy = c.minCy; cy <= c.maxCy; ++cy)
        for (int cx = c.minCx; cx <= c.maxCx; ++cx) {
            const int i = cy * w + cx;
            if (segments.componentOf(i) != component) continue;
            const float h = floor.plane().height(cells.point(i));
            top = std::max(top, h);
            bottom = std::min(bottom, h);
        }
    if (c.minCy > 0 && top < kMinTopAboveFloorMm) return false;
    // Standing on the floor, or its lower part below the image or behind something nearer.
    return bottom <= kMaxBottomAboveFloorMm || cutBelow || hiddenBelow(cells, segments, component);
}

// Most of the piece's columns end on something nearer: someone in front hides the legs.
bool UserTracks::hiddenBelow(const DepthCells& cells, const Segmentation& segments, int component) const {
    const Component& c = segments.component(component);
    const int w = cells.width();
    int columns = 0, hidden = 0;
    for (int cx = c.minCx; cx <= c.maxCx; ++cx) {
        for (int cy = c.maxCy; cy >= c.minCy; --cy) {
            const int i = cy * w + cx;
            if (segments.componentOf(i) != component) continue;
            ++columns;
            if (cy + 1 < cells.height()) {
                const uint16_t below = cells.depth(i + w);
                hidden += below != 0 && below + kHiddenByMm < cells.depth(i);
            }
            break;
        }
    }
    return columns > 0 && hidden * 10 >= columns * 6;
}

int UserTracks::nearestTrackForCell(const Vec3& p, uint32_t tracks, int previous) const {
    int best = -1;
    float bestDistance = 1e30f;
    for (int t = 0; t < kMaxTracks; ++t) {
        if (!(tracks & (1u << t))) continue;
        // Across, a standing person's centre is the head; the centre of mass leans
        // towards whichever arm is out.
        const Track& track = tracks_[t];
        const Vec3 predicted = track.com + track.velocity;
        const float dx = p.x - (track.headKnown ? track.head.x + track.velocity.x : predicted.x), dz = p.z - predicted.z;
        float d = std::sqrt(dx * dx + dz * dz);
        if (t + 1 == previous) d *= kSharedBias;
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

// Pieces that overlap last frame's tracks; then tracks that lost their overlap (fast
// motion, a gap in the data) pick up a piece near them.
void UserTracks::matchPieces(const Segmentation& segments, uint64_t timestampUs,
                             std::array<bool, kMaxTracks>& matched) {
    const int componentCount = segments.componentCount();
    for (int c = 0; c < componentCount; ++c) {
        const Component& comp = segments.component(c);
        assigned_[c] = -1;
        shared_[c] = 0;
        int owners = 0, owner = -1;
        for (int t = 0; t < kMaxTracks; ++t) {
            const int overlap = comp.overlap[t + 1];
            if (!tracks_[t].active() || overlap < 4) continue;
            if (overlap * 10 < std::min(comp.cells, tracks_[t].shape.cells)) continue;
            ++owners;
            owner = t;
            shared_[c] |= 1u << t;
            matched[t] = true;
        }
        if (owners == 1) {
            assigned_[c] = owner;
            shared_[c] = 0;
        }
    }
    releaseFarPieces(segments);
    for (int t = 0; t < kMaxTracks; ++t) {
        if (!tracks_[t].active() || matched[t]) continue;
        const Vec3 predicted = tracks_[t].com + tracks_[t].velocity;
        const float hiddenS = static_cast<float>(timestampUs - tracks_[t].lastSeenUs) * 1e-6f;
        int best = -1;
        float bestDistance = std::min(kReattachMm + kReattachGrowthMmPerS * hiddenS, kMaxReattachMm);
        for (int c = 0; c < componentCount; ++c) {
            if (assigned_[c] >= 0 || shared_[c] || segments.component(c).areaMm2 < kMinTrackAreaMm2) continue;
            const Vec3 centre = segments.component(c).centre();
            const float d = std::hypot(centre.x - predicted.x, centre.z - predicted.z);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        if (best >= 0) {
            assigned_[best] = t;
            matched[t] = true;
        }
    }
}

namespace {

// Across the floor (x and z), the room between two pieces' bounds.
float gapAcross(const Component& a, const Component& b) {
    const float dx = std::max({0.0f, a.min.x - b.max.x, b.min.x - a.max.x});
    const float dz = std::max({0.0f, a.min.z - b.max.z, b.min.z - a.max.z});
    return std::hypot(dx, dz);
}

}  // namespace

// A body's pieces (split by an occluder, a hand in front) lie within an arm's length
// of its main piece, the one reaching highest (the head's): a piece farther from it is
// something the person left (a box put down and walked away from), no longer theirs.
void UserTracks::releaseFarPieces(const Segmentation& segments) {
    const int componentCount = segments.componentCount();
    std::array<int, kMaxTracks> main;
    main.fill(-1);
    for (int c = 0; c < componentCount; ++c) {
        releasedFrom_[c] = -1;
        const int t = assigned_[c];
        if (t >= 0 && (main[t] < 0 || segments.component(c).max.y > segments.component(main[t]).max.y)) main[t] = c;
    }
    for (int c = 0; c < componentCount; ++c) {
        const int t = assigned_[c];
        if (t < 0 || main[t] == c || gapAcross(segments.component(c), segments.component(main[t])) <= kMaxPieceGapMm)
            continue;
        assigned_[c] = -1;
        releasedFrom_[c] = t;
    }
}

// Loose pieces beside a body (not behind it) join it; person-sized new pieces start candidates.
void UserTracks::startCandidates(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor) {
    const int componentCount = segments.componentCount();
    for (int c = 0; c < componentCount; ++c) {
        if (assigned_[c] >= 0 || shared_[c]) continue;
        const Component& comp = segments.component(c);
        // Where a person stood all along (the static scene behind unknown), a piece
        // near that person is theirs whatever its size: a body seen again in parts.
        const bool personsPlace = comp.personsPlace * 2 > comp.cells;
        if (comp.areaMm2 < kMaxLimbAreaMm2 || personsPlace) {
            int best = -1;
            float bestDistance = kLimbAttachMm;
            for (int t = 0; t < kMaxTracks; ++t) {
                const Track& track = tracks_[t];
                if (!track.active() || t == releasedFrom_[c] || (personsPlace && !track.isUser()) ||
                    (track.shape.cells == 0 && !personsPlace))
                    continue;
                const int margin = 10;
                if (track.shape.cells > 0 &&
                    (comp.maxCx < track.shape.minCx - margin || comp.minCx > track.shape.maxCx + margin ||
                     comp.maxCy < track.shape.minCy - margin || comp.minCy > track.shape.maxCy + margin))
                    continue;
                // Beyond the body's back (by more than its surface moves in a frame): seen
                // past the body, someone or something behind it, not a part of it.
                if (track.shape.cells > 0 && comp.min.z > track.shape.max.z + Segmentation::kSameBodyMm) continue;
                const float d = distance(comp.centre(), track.com);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = t;
                }
            }
            if (best >= 0) {
                assigned_[c] = best;
                continue;
            }
        }
        if (!isPersonSized(cells, segments, floor, c)) continue;
        const int t = freeTrack();
        if (t < 0) continue;
        tracks_[t] = Track{};
        tracks_[t].state = TrackState::Candidate;
        tracks_[t].com = comp.centre();
        assigned_[c] = t;
    }
}

// Every cell to its track; each track's shape, and how much of it moved nearer.
void UserTracks::labelCells(const DepthCells& cells, const Segmentation& segments) {
    for (Track& t : tracks_) {
        t.shape = Component{};
        t.movingAreaMm2 = 0;
    }
    const int w = cells.width();
    const uint16_t* before = cells.previousDepths();
    // Only the pieces' cells get a track.
    std::fill(labels_.begin(), labels_.end(), 0);
    labelledCount_ = 0;
    const int* pieceCells = segments.pieceCells();
    for (int k = 0; k < segments.pieceCellCount(); ++k) {
        const int i = pieceCells[k], c = segments.componentOf(i);
        const int t = assigned_[c] >= 0 ? assigned_[c]
                      : shared_[c]      ? nearestTrackForCell(cells.point(i), shared_[c], previous_[i])
                                        : -1;
        if (t < 0) continue;
        labels_[i] = static_cast<uint8_t>(t + 1);
        labelled_[labelledCount_++] = i;
        const Vec3& p = cells.point(i);
        const float size = cells.cellSizeAt(p.z);
        const int cx = i % w, cy = i / w;
        Component& shape = tracks_[t].shape;
        shape.include(p, cx, cy, size * size);
        if (cx == 0 || cx == w - 1 || cy == 0) ++shape.borderCells;
        if (before[i] != 0 && p.z + BackgroundModel::marginMm(p.z) < before[i])
            tracks_[t].movingAreaMm2 += size * size;
    }
}

// Shapes again from the cell lists, after cells changed tracks.
void UserTracks::gatherShapes(const DepthCells& cells) {
    const int w = cells.width();
    for (int t = 0; t < kMaxTracks; ++t) {
        Component& shape = tracks_[t].shape;
        shape = Component{};
        int count = 0;
        const int* members = cellsOf(t, &count);
        for (int m = 0; m < count; ++m) {
            const int i = members[m];
            const Vec3& p = cells.point(i);
            const float size = cells.cellSizeAt(p.z);
            const int cx = i % w, cy = i / w;
            shape.include(p, cx, cy, size * size);
            if (cx == 0 || cx == w - 1 || cy == 0) ++shape.borderCells;
        }
    }
}

// One head is one person: a track whose cells show several heads keeps the head
// nearest its own, and each other head with both shoulders in sight starts a
// candidate of its own; the cells go to the nearest head across. Returns whether
// any track was split.
bool UserTracks::splitByHeads(const DepthCells& cells, const FloorPlane& floor) {
    bool split = false;
    uint32_t startedHere = 0;  // their cells are not gathered yet; their head was just seen
    for (int t = 0; t < kMaxTracks; ++t) {
        Track& track = tracks_[t];
        if (!track.active() || (startedHere & (1u << t))) continue;
        int count = 0;
        const int* members = cellsOf(t, &count);
        evidence_.find(cells, floor, members, count, heads_);
        // Without the head and both shoulders in view (cut by the image's edge, or seen
        // from the side) a person shows by moving, topped by something as narrow as a
        // head; a track split off another needs a head of its own.
        const bool moving = track.movingAreaMm2 >= kMinMovingAreaMm2;
        track.evidence = heads_.count > 0 || (!track.splitOff && moving &&
                                              (track.shape.borderCells > 0 || heads_.narrowTop) &&
                                              track.shape.max.y - track.shape.min.y >= kMinMovingPersonExtentMm &&
                                              track.shape.max.x - track.shape.min.x <= kMaxPersonWidthMm);
        track.halfHead = heads_.halfHead;
        if (heads_.count == 0) continue;
        const Vec3 own = track.headKnown ? track.head : track.com;
        int keep = 0;
        for (int k = 1; k < heads_.count; ++k)
            if (std::fabs(heads_.top[k].x - own.x) < std::fabs(heads_.top[keep].x - own.x)) keep = k;
        track.head = heads_.top[keep];
        track.headKnown = true;
        std::array<int, kMaxHeadsPerPiece> trackOfHead{};
        bool splitting = false;
        for (int k = 0; k < heads_.count; ++k) {
            trackOfHead[k] = k == keep ? t : heads_.full[k] ? freeTrack() : -1;
            if (trackOfHead[k] < 0 || k == keep) continue;
            Track& fresh = tracks_[trackOfHead[k]];
            fresh = Track{};
            fresh.state = TrackState::Candidate;
            fresh.head = fresh.com = heads_.top[k];
            fresh.headKnown = fresh.splitOff = fresh.evidence = true;
            startedHere |= 1u << trackOfHead[k];
            splitting = true;
        }
        if (!splitting) continue;
        for (int m = 0; m < count; ++m) {
            const Vec3& p = cells.point(members[m]);
            int nearest = keep;
            for (int k = 0; k < heads_.count; ++k)
                if (trackOfHead[k] >= 0 && std::fabs(p.x - heads_.top[k].x) < std::fabs(p.x - heads_.top[nearest].x))
                    nearest = k;
            labels_[members[m]] = static_cast<uint8_t>(trackOfHead[nearest] + 1);
        }
        split = true;
    }
    return split;
}

void UserTracks::retire(Track& track, uint64_t timestampUs, TrackChanges& changes) {
    if (track.isUser()) {
        changes.lostUsers[changes.lostCount++] = track.id;
        idRestsUntilUs_[track.id] = timestampUs + kIdRestUs;
    }
    track = Track{};
}

// One step of the lifecycle (see UserTracks.h).
void UserTracks::advance(int t, uint64_t now, int cellRows, TrackChanges& changes) {
    Track& track = tracks_[t];
    if (track.shape.areaMm2 < kMinTrackAreaMm2) {
        track.shape = Component{};
        track.seenFrames = 0;
        track.velocity = track.velocity * 0.8f;
        if (!track.isUser() || now - track.lastSeenUs >= kLostAfterUs) retire(track, now, changes);
        else track.state = TrackState::Lost;
        return;
    }
    const Vec3 com = track.shape.centre();
    track.velocity = track.seenFrames > 0 ? lerp(track.velocity, com - track.com, 0.5f) : Vec3{};
    track.com = com;
    track.lastSeenUs = now;
    ++track.seenFrames;
    const bool moving = track.movingAreaMm2 >= kMinMovingAreaMm2;
    if (track.evidence) {
        if (!track.evidencing) track.evidenceSinceUs = now;
        track.evidencing = true;
        track.lastEvidenceUs = now;
    } else if (track.evidencing && now - track.lastEvidenceUs > kEvidenceGapUs) {
        track.evidencing = false;
    }
    // A user stays alive while it shows a head (one shoulder will do: someone's arm
    // may lie on the other), moves, or is cut by the image's edge (half out of view,
    // perhaps its head too).
    if (track.evidence || moving || track.seenFrames == 1 ||
        (track.isUser() && (track.halfHead || track.shape.borderCells > 0)))
        track.lastAliveUs = now;
    if (track.isUser()) {
        track.state = TrackState::User;
        const uint64_t still = isPersonSized(track.shape, cellRows) ? kRetireStillUs : kRetireSmallStillUs;
        if (now - track.lastAliveUs >= still) retire(track, now, changes);
        return;
    }
    // A second head that does not hold up was none: its cells go back to the body they came from.
    if (track.splitOff && !track.evidence) {
        retire(track, now, changes);
        return;
    }
    if (!track.evidence || !track.evidencing || now - track.evidenceSinceUs < kConfirmUs) return;
    if (!isPersonSized(track.shape, cellRows)) return;
    const UserId id = freeUserId(now);
    if (id == 0) return;
    track.state = TrackState::User;
    track.id = id;
    changes.newUsers[changes.newCount++] = id;
}

void UserTracks::update(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                        uint64_t timestampUs, TrackChanges& changes) {
    changes.newCount = changes.lostCount = 0;
    previous_.swap(labels_);
    std::array<bool, kMaxTracks> matched{};
    matchPieces(segments, timestampUs, matched);
    startCandidates(cells, segments, floor);
    labelCells(cells, segments);
    collectCells();
    if (splitByHeads(cells, floor)) {
        collectCells();
        gatherShapes(cells);
    }
    for (int t = 0; t < kMaxTracks; ++t)
        if (tracks_[t].active()) advance(t, timestampUs, cells.height(), changes);
    // Cells of retired tracks are nobody's.
    bool stale = false;
    for (int k = 0; k < labelledCount_; ++k) {
        uint8_t& label = labels_[labelled_[k]];
        if (label && !tracks_[label - 1].active()) {
            label = 0;
            stale = true;
        }
    }
    if (stale) collectCells();
}

// Each track's cells in ascending order (labelled_ holds every cell with a label, in that order).
void UserTracks::collectCells() {
    std::array<int, kMaxTracks> counts{};
    for (int k = 0; k < labelledCount_; ++k)
        if (const uint8_t label = labels_[labelled_[k]]) ++counts[label - 1];
    cellStart_[0] = 0;
    for (int t = 0; t < kMaxTracks; ++t) cellStart_[t + 1] = cellStart_[t] + counts[t];
    std::array<int, kMaxTracks> filled{};
    for (int k = 0; k < labelledCount_; ++k) {
        const int i = labelled_[k];
        if (!labels_[i]) continue;
        const int t = labels_[i] - 1;
        cellList_[cellStart_[t] + filled[t]++] = i;
    }
}

}  // namespace usertracker

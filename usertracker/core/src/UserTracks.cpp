#include "UserTracks.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace usertracker {
namespace {

constexpr int kConfirmFrames = 1;            // candidate frames before a user is announced
constexpr uint64_t kLostAfterUs = 750000;    // unseen this long: the user has left
constexpr float kMinTrackAreaMm2 = 15000.0f; // less than this of a body counts as unseen
constexpr float kReattachMm = 450.0f;        // a lost body found again near its last place...
constexpr float kReattachGrowthMmPerS = 1500.0f;  // ...farther the longer it was hidden
constexpr float kMaxReattachMm = 1100.0f;
constexpr float kLimbAttachMm = 1000.0f;     // a loose piece (a hand in front) joins a body this near
constexpr float kMaxLimbAreaMm2 = 150000.0f;
constexpr float kSharedBias = 0.8f;          // a shared cell prefers the track it had

// Person-sized: a standing body seen from the front, possibly cut by the image edge.
constexpr float kMinPersonAreaMm2 = 100000.0f;
constexpr float kMinPersonExtentMm = 600.0f;
constexpr float kMaxPersonExtentMm = 2300.0f;
constexpr float kMinPersonWidthMm = 200.0f;
constexpr float kMaxPersonWidthMm = 2100.0f;
constexpr float kMaxPersonDepthMm = 1200.0f;
constexpr float kMinTopAboveFloorMm = 900.0f;
constexpr float kMaxBottomAboveFloorMm = 1100.0f;  // unless hidden below
constexpr int kHiddenByMm = 300;

// Heads of people standing together in one piece.
constexpr int kMaxHeadsPerPiece = 8;
constexpr float kHeadHalfWidthMm = 130.0f;
constexpr float kMinHeadSpacingMm = 350.0f;
constexpr float kMinDipMm = 120.0f;

// A head: the top band of a never-moved piece is narrower than the shoulders below it.
constexpr float kBandMm = 50.0f;
constexpr int kHeadBands = 4;
constexpr int kShoulderFirstBand = 6, kShoulderLastBand = 11;
constexpr float kMaxHeadToShoulderRatio = 0.65f;

}  // namespace

UserTracks::UserTracks(int cellCount, int cellColumns)
    : labels_(cellCount, 0), previous_(cellCount, 0), cellList_(cellCount), columnTop_(cellColumns),
      columnPoint_(cellColumns) {}

int UserTracks::trackOfUser(UserId id) const {
    for (int t = 0; t < kMaxTracks; ++t)
        if (tracks_[t].active && tracks_[t].isUser && tracks_[t].id == id) return t;
    return -1;
}

int UserTracks::userCount() const {
    int n = 0;
    for (const Track& t : tracks_) n += t.active && t.isUser;
    return n;
}

const int* UserTracks::cellsOf(int index, int* count) const {
    *count = cellStart_[index + 1] - cellStart_[index];
    return cellList_.data() + cellStart_[index];
}

int UserTracks::freeTrack() const {
    for (int t = 0; t < kMaxTracks; ++t)
        if (!tracks_[t].active) return t;
    return -1;
}

UserId UserTracks::freeUserId() const {
    for (UserId id = 1; id <= kMaxUsers; ++id)
        if (trackOfUser(id) < 0) return id;
    return 0;
}

bool UserTracks::looksLikePerson(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                                 int component) const {
    const Component& c = segments.component(component);
    if (c.areaMm2 < kMinPersonAreaMm2) return false;
    const float extent = c.max.y - c.min.y;
    if (extent < kMinPersonExtentMm || extent > kMaxPersonExtentMm) return false;
    const float width = c.max.x - c.min.x;
    if (width < kMinPersonWidthMm || width > kMaxPersonWidthMm || c.max.z - c.min.z > kMaxPersonDepthMm) return false;

    // Heights above the floor when it is known, else the camera's vertical.
    float top = -1e9f, bottom = 1e9f;
    const int w = cells.width();
    for (int cy = c.minCy; cy <= c.maxCy; ++cy)
        for (int cx = c.minCx; cx <= c.maxCx; ++cx) {
            const int i = cy * w + cx;
            if (segments.componentOf(i) != component) continue;
            const float h = floor.known() ? floor.plane().height(cells.point(i)) : cells.point(i).y;
            top = std::max(top, h);
            bottom = std::min(bottom, h);
        }
    const bool cutAtTop = c.minCy == 0;
    if (floor.known()) {
        if (!cutAtTop && top < kMinTopAboveFloorMm) return false;
        if (bottom > kMaxBottomAboveFloorMm && !hiddenBelow(cells, segments, component)) return false;
    }
    // Pieces that moved in front of known background are people enough; pieces
    // never seen to move (present from the first frame) must also show a head.
    if (c.unknownBackground * 2 < c.cells) return true;
    // Without a head in view a still person cannot be told from a cupboard: they
    // become users once they move.
    if (cutAtTop || c.borderCells * 20 > c.cells) return false;

    std::array<float, kShoulderLastBand + 1> bandArea{};
    for (int cy = c.minCy; cy <= c.maxCy; ++cy)
        for (int cx = c.minCx; cx <= c.maxCx; ++cx) {
            const int i = cy * w + cx;
            if (segments.componentOf(i) != component) continue;
            const Vec3& p = cells.point(i);
            const float h = floor.known() ? floor.plane().height(p) : p.y;
            const int band = static_cast<int>((top - h) / kBandMm);
            if (band < 0 || band > kShoulderLastBand) continue;
            const float size = cells.cellSizeAt(p.z);
            bandArea[band] += size * size;
        }
    float head = 0, shoulders = 0;
    for (int b = 0; b < kHeadBands; ++b) head += bandArea[b] / kHeadBands;
    for (int b = kShoulderFirstBand; b <= kShoulderLastBand; ++b) shoulders = std::max(shoulders, bandArea[b]);
    return head > 0 && head < kMaxHeadToShoulderRatio * shoulders;
}

// Heads along the top of a piece: peaks of its top outline at least a shoulder
// width apart with a clear dip between them, each with a trunk below (a raised
// hand has none). Fills heads_; returns how many (0 or 1 when nothing to split).
int UserTracks::findHeads(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                          int component) {
    const Component& c = segments.component(component);
    const int w = cells.width(), columns = c.maxCx - c.minCx + 1;
    auto heightOf = [&](const Vec3& p) { return floor.known() ? floor.plane().height(p) : p.y - c.min.y; };
    for (int k = 0; k < columns; ++k) {
        columnTop_[k] = -1e9f;
        for (int cy = c.minCy; cy <= c.maxCy; ++cy) {
            const int i = cy * w + c.minCx + k;
            if (segments.componentOf(i) != component) continue;
            columnTop_[k] = heightOf(cells.point(i));
            columnPoint_[k] = cells.point(i);
            break;  // rows run downwards: the first cell is the column's top
        }
    }
    const float cellMm = cells.cellSizeAt(c.centre().z);
    const int window = std::max(1, static_cast<int>(kHeadHalfWidthMm / cellMm));
    int count = 0;
    for (int k = 0; k < columns && count < kMaxHeadsPerPiece; ++k) {
        const float top = columnTop_[k];
        if (top < kMinTopAboveFloorMm) continue;
        bool peak = true;
        for (int j = std::max(0, k - window); j <= std::min(columns - 1, k + window) && peak; ++j)
            peak = columnTop_[j] < top || (columnTop_[j] == top && j >= k);
        if (!peak) continue;
        // A trunk below: most columns around the peak reach down through chest height.
        int withChest = 0, around = 0;
        for (int j = std::max(0, k - window); j <= std::min(columns - 1, k + window); ++j) {
            ++around;
            for (int cy = c.minCy; cy <= c.maxCy; ++cy) {
                const int i = cy * w + c.minCx + j;
                if (segments.componentOf(i) != component) continue;
                const float h = heightOf(cells.point(i));
                if (h < 0.75f * top && h > 0.55f * top) {
                    ++withChest;
                    break;
                }
            }
        }
        if (withChest * 10 < around * 6) continue;
        if (count > 0) {
            const Vec3& previous = heads_[count - 1];
            if (std::fabs(columnPoint_[k].x - previous.x) < kMinHeadSpacingMm) continue;
            float dip = 1e9f;
            for (int j = headColumn_[count - 1]; j <= k; ++j) dip = std::min(dip, columnTop_[j]);
            if (dip > std::min(top, columnTop_[headColumn_[count - 1]]) - kMinDipMm) continue;
        }
        heads_[count] = columnPoint_[k];
        headColumn_[count] = k;
        ++count;
    }
    return count;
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
        const Vec3 predicted = tracks_[t].com + tracks_[t].velocity;
        const float dx = p.x - predicted.x, dz = p.z - predicted.z;
        float d = std::sqrt(dx * dx + dz * dz);
        if (t + 1 == previous) d *= kSharedBias;
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

void UserTracks::update(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                        uint64_t timestampUs, bool startingUp, TrackChanges& changes) {
    changes.newCount = changes.lostCount = 0;
    previous_.swap(labels_);
    const int componentCount = segments.componentCount();
    std::array<bool, kMaxTracks> matched{};

    // 1. Pieces that overlap last frame's tracks.
    for (int c = 0; c < componentCount; ++c) {
        const Component& comp = segments.component(c);
        assigned_[c] = -1;
        shared_[c] = 0;
        int owners = 0, owner = -1;
        for (int t = 0; t < kMaxTracks; ++t) {
            const int overlap = comp.overlap[t + 1];
            if (!tracks_[t].active || overlap < 4) continue;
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
    // 2. Tracks that lost their overlap (fast motion, a gap in the data) pick up a piece near them.
    for (int t = 0; t < kMaxTracks; ++t) {
        if (!tracks_[t].active || matched[t]) continue;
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
    // 3. Loose pieces beside a body join it; person-like pieces start new candidates.
    for (int c = 0; c < componentCount; ++c) {
        if (assigned_[c] >= 0 || shared_[c]) continue;
        const Component& comp = segments.component(c);
        // Where a person stood all along (the static scene behind unknown), a piece
        // near that person is theirs whatever its size: a body seen again in parts.
        const bool personsPlace = !startingUp && comp.unknownBackground * 2 > comp.cells;
        if (comp.areaMm2 < kMaxLimbAreaMm2 || personsPlace) {
            int best = -1;
            float bestDistance = kLimbAttachMm;
            for (int t = 0; t < kMaxTracks; ++t) {
                const Track& track = tracks_[t];
                if (!track.active || (personsPlace && !track.isUser) || (track.shape.cells == 0 && !personsPlace))
                    continue;
                const int margin = 10;
                if (track.shape.cells > 0 &&
                    (comp.maxCx < track.shape.minCx - margin || comp.minCx > track.shape.maxCx + margin ||
                     comp.maxCy < track.shape.minCy - margin || comp.minCy > track.shape.maxCy + margin))
                    continue;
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
        if (!looksLikePerson(cells, segments, floor, c)) continue;
        // People standing close together make one piece: one candidate per head,
        // the piece's cells shared out to the nearest.
        const int heads = findHeads(cells, segments, floor, c);
        for (int k = 0; k < std::max(heads, 1); ++k) {
            const int t = freeTrack();
            if (t < 0) break;
            Track& track = tracks_[t];
            track = Track{};
            track.active = true;
            track.com = comp.centre();
            if (heads > 1) {
                track.com.x = heads_[k].x;
                track.com.z = heads_[k].z;
                shared_[c] |= 1u << t;
            } else {
                assigned_[c] = t;
            }
        }
    }

    // 4. Label every cell and gather each track's shape.
    for (Track& t : tracks_) t.shape = Component{};
    const int w = cells.width(), n = cells.count();
    for (int i = 0; i < n; ++i) {
        const int c = segments.componentOf(i);
        int t = -1;
        if (c >= 0) {
            if (assigned_[c] >= 0) t = assigned_[c];
            else if (shared_[c]) t = nearestTrackForCell(cells.point(i), shared_[c], previous_[i]);
        }
        labels_[i] = static_cast<uint8_t>(t + 1);
        if (t < 0) continue;
        Component& shape = tracks_[t].shape;
        const Vec3& p = cells.point(i);
        const float size = cells.cellSizeAt(p.z);
        const int cx = i % w, cy = i / w;
        if (shape.cells == 0) {
            shape.min = shape.max = p;
            shape.minCx = shape.maxCx = cx;
            shape.minCy = shape.maxCy = cy;
        }
        ++shape.cells;
        shape.areaMm2 += size * size;
        shape.sum = shape.sum + p;
        shape.min = {std::min(shape.min.x, p.x), std::min(shape.min.y, p.y), std::min(shape.min.z, p.z)};
        shape.max = {std::max(shape.max.x, p.x), std::max(shape.max.y, p.y), std::max(shape.max.z, p.z)};
        shape.minCx = std::min(shape.minCx, cx);
        shape.maxCx = std::max(shape.maxCx, cx);
        shape.minCy = std::min(shape.minCy, cy);
        shape.maxCy = std::max(shape.maxCy, cy);
        if (cx == 0 || cx == w - 1 || cy == 0) ++shape.borderCells;
    }

    // 5. Advance every track: seen, confirmed, or gone.
    bool dropped = false;
    for (int t = 0; t < kMaxTracks; ++t) {
        Track& track = tracks_[t];
        if (!track.active) continue;
        if (track.shape.areaMm2 >= kMinTrackAreaMm2) {
            const Vec3 com = track.shape.centre();
            track.velocity = track.seenFrames > 0 ? lerp(track.velocity, com - track.com, 0.5f) : Vec3{};
            track.com = com;
            track.lastSeenUs = timestampUs;
            ++track.seenFrames;
        } else {
            track.shape = Component{};
            track.seenFrames = 0;
            track.velocity = track.velocity * 0.8f;
            if (!track.isUser) {
                track.active = false;
                dropped = true;
                continue;
            }
            if (timestampUs - track.lastSeenUs >= kLostAfterUs) {
                changes.lostUsers[changes.lostCount++] = track.id;
                track = Track{};
                dropped = true;
                continue;
            }
        }
        if (!track.isUser && track.seenFrames >= kConfirmFrames) {
            const UserId id = freeUserId();
            if (id != 0) {
                track.isUser = true;
                track.id = id;
                changes.newUsers[changes.newCount++] = id;
            }
        }
    }
    // Cells of dropped tracks are nobody's.
    if (dropped)
        for (int i = 0; i < n; ++i)
            if (labels_[i] && !tracks_[labels_[i] - 1].active) labels_[i] = 0;
    collectCells(cells);
}

void UserTracks::collectCells(const DepthCells& cells) {
    std::array<int, kMaxTracks> counts{};
    const int n = cells.count();
    for (int i = 0; i < n; ++i)
        if (labels_[i]) ++counts[labels_[i] - 1];
    cellStart_[0] = 0;
    for (int t = 0; t < kMaxTracks; ++t) cellStart_[t + 1] = cellStart_[t] + counts[t];
    std::array<int, kMaxTracks> filled{};
    for (int i = 0; i < n; ++i) {
        if (!labels_[i]) continue;
        const int t = labels_[i] - 1;
        cellList_[cellStart_[t] + filled[t]++] = i;
    }
}

}  // namespace usertracker

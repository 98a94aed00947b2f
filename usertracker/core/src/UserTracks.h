#pragma once
// Turns the foreground pieces of each frame into people with stable ids.
//
// A track follows one body from frame to frame by the cells it covered in the
// previous frame: every piece goes to the track it overlaps, pieces of one body
// split by an occluder stay together, and a piece covering two people (side by
// side, or passing) is shared out cell by cell to the nearer of them. New pieces
// that look like a person become candidates and, after a few frames, users.
#include <array>
#include <cstdint>
#include <vector>

#include "DepthCells.h"
#include "FloorPlane.h"
#include "Segmentation.h"

namespace usertracker {

struct Track {
    bool active = false;
    bool isUser = false;
    UserId id = 0;            // when isUser
    int seenFrames = 0;       // consecutive frames with cells
    uint64_t lastSeenUs = 0;
    Vec3 com, velocity;       // velocity in mm per frame
    Component shape;          // this frame's cells (cells == 0 when unseen)
};

struct TrackChanges {
    std::array<UserId, kMaxTracks> newUsers;
    std::array<UserId, kMaxTracks> lostUsers;
    int newCount = 0, lostCount = 0;
};

class UserTracks {
public:
    UserTracks(int cellCount, int cellColumns);

    // startingUp: the static scene is not known yet (every piece is in front of the unknown).
    void update(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                uint64_t timestampUs, bool startingUp, TrackChanges& changes);

    // Per cell: 0, or 1 + index of the track owning it this frame.
    const uint8_t* labels() const { return labels_.data(); }
    const Track& track(int index) const { return tracks_[index]; }
    // Index of the user's track, or -1.
    int trackOfUser(UserId id) const;
    int userCount() const;
    // Cells of one track this frame (valid after update).
    const int* cellsOf(int index, int* count) const;

private:
    bool looksLikePerson(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                         int component) const;
    int findHeads(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor, int component);
    bool hiddenBelow(const DepthCells& cells, const Segmentation& segments, int component) const;
    int nearestTrackForCell(const Vec3& p, uint32_t tracks, int previous) const;
    int freeTrack() const;
    UserId freeUserId() const;
    void collectCells(const DepthCells& cells);

    std::array<Track, kMaxTracks> tracks_;
    std::vector<uint8_t> labels_;
    std::vector<uint8_t> previous_;
    std::array<int, kMaxComponents> assigned_;
    std::array<uint32_t, kMaxComponents> shared_;
    std::vector<int> cellList_;                    // cells grouped by track
    std::vector<float> columnTop_;                 // a piece's top outline, per cell column
    std::vector<Vec3> columnPoint_;
    std::array<Vec3, 8> heads_;
    std::array<int, 8> headColumn_{};
    std::array<int, kMaxTracks + 1> cellStart_{};  // offsets into cellList_
};

}  // namespace usertracker

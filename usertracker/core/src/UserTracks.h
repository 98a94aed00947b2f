#pragma once
// Turns the foreground pieces of each frame into people with stable ids.
//
// A track follows one body from frame to frame by the cells it covered in the
// previous frame: every piece goes to the track it overlaps, pieces of one body
// split by an occluder stay together (but a piece more than an arm's length from
// the body's main piece is let go: something the person put down and walked away
// from), and a piece covering two people (side by side, or passing) is shared out
// cell by cell to the nearer of them.
//
// Each track lives through these states:
//   candidate  a person-sized piece; it becomes a user once it has shown a person's
//              evidence (PersonEvidence) for kConfirmUs; one head is one person, so a
//              track showing two heads is split in two.
//   user       announced (NewUser). It stays one while seen and alive: showing a
//              head (one shoulder is enough now) or moving. Still and headless for kRetireStillUs, or for
//              kRetireSmallStillUs when smaller than a person (a box the person put
//              down and walked away from), it is retired.
//   lost       a user unseen (hidden or gone); found again near its last place it is
//              a user again, unseen for kLostAfterUs it is retired.
//   retired    LostUser is raised; the track is free, and its id rests for kIdRestUs
//              before anyone else gets it.
// Cells of candidates without evidence are nobody's as far as the static scene is
// concerned: it learns them, so furniture fades into the background.
#include <array>
#include <cstdint>
#include <vector>

#include "BackgroundModel.h"
#include "DepthCells.h"
#include "FloorPlane.h"
#include "PersonEvidence.h"
#include "Segmentation.h"

namespace usertracker {

enum class TrackState : uint8_t { Free, Candidate, User, Lost };

struct Track {
    TrackState state = TrackState::Free;
    UserId id = 0;            // users and lost users
    int seenFrames = 0;       // consecutive frames with cells
    uint64_t lastSeenUs = 0;
    bool evidence = false;    // a person's evidence this frame
    bool halfHead = false;    // a head with one shoulder in sight (another person's arm on the other)
    bool evidencing = false;  // evidence without a long gap since evidenceSinceUs
    uint64_t evidenceSinceUs = 0, lastEvidenceUs = 0, lastAliveUs = 0;
    Vec3 head;                // the last head seen (when headKnown)
    Vec3 com, velocity;       // velocity in mm per frame
    Component shape;          // this frame's cells (cells == 0 when unseen)
    float movingAreaMm2 = 0;  // of this frame's cells, those clearly nearer than last frame (something
                              // arrived; what turned farther may be background uncovered behind it)
    bool headKnown = false;
    bool splitOff = false;    // started from a second head in another track's cells

    bool active() const { return state != TrackState::Free; }
    bool isUser() const { return state == TrackState::User || state == TrackState::Lost; }
    // Its cells are a person's: the static scene must not learn them.
    bool personLike() const { return isUser() || (state == TrackState::Candidate && evidencing); }
};

struct TrackChanges {
    std::array<UserId, kMaxTracks> newUsers;
    std::array<UserId, kMaxTracks> lostUsers;
    int newCount = 0, lostCount = 0;
};

class UserTracks {
public:
    UserTracks(int cellCount, int cellColumns);

    void update(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                uint64_t timestampUs, TrackChanges& changes);

    // Per cell: 0, or 1 + index of the track owning it this frame.
    const uint8_t* labels() const { return labels_.data(); }
    const Track& track(int index) const { return tracks_[index]; }
    // Index of the user's track, or -1.
    int trackOfUser(UserId id) const;
    int userCount() const;
    // Cells of one track this frame (valid after update).
    const int* cellsOf(int index, int* count) const;
    // Per cell: kPersonCell where a person-like track owns it (see Track::personLike),
    // kCandidateCell where a candidate without evidence does, else kNobodysCell.
    void personCells(uint8_t* out) const;

private:
    void matchPieces(const Segmentation& segments, uint64_t timestampUs, std::array<bool, kMaxTracks>& matched);
    void releaseFarPieces(const Segmentation& segments);
    void startCandidates(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor);
    static bool isPersonSized(const Component& shape, int cellRows);
    bool isPersonSized(const DepthCells& cells, const Segmentation& segments, const FloorPlane& floor,
                       int component) const;
    bool hiddenBelow(const DepthCells& cells, const Segmentation& segments, int component) const;
    void labelCells(const DepthCells& cells, const Segmentation& segments);
    void gatherShapes(const DepthCells& cells);
    bool splitByHeads(const DepthCells& cells, const FloorPlane& floor);
    void advance(int t, uint64_t timestampUs, int cellRows, TrackChanges& changes);
    void retire(Track& track, uint64_t timestampUs, TrackChanges& changes);
    int nearestTrackForCell(const Vec3& p, uint32_t tracks, int previous) const;
    int freeTrack() const;
    UserId freeUserId(uint64_t timestampUs) const;
    void collectCells();

    std::array<Track, kMaxTracks> tracks_;
    std::array<uint64_t, kMaxUsers + 1> idRestsUntilUs_{};
    std::vector<uint8_t> labels_;
    std::vector<uint8_t> previous_;
    std::vector<int> labelled_;  // the cells labelCells gave a track, ascending; labels_ is 0 elsewhere
    int labelledCount_ = 0;
    std::array<int, kMaxComponents> assigned_;
    std::array<uint32_t, kMaxComponents> shared_;
    std::array<int, kMaxComponents> releasedFrom_;  // the track a piece was let go by this frame, or -1
    std::vector<int> cellList_;                    // cells grouped by track
    std::array<int, kMaxTracks + 1> cellStart_{};  // offsets into cellList_
    PersonEvidence evidence_;
    Heads heads_;
};

}  // namespace usertracker

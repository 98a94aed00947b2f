#pragma once
// Who is who in one frame, by pixels: the user node's label map against the
// renderer's, on the pixels with a depth reading (the only ones a user can own).
//
// Matching by pixels rather than by position is what makes the faults visible: a
// user whose skeleton sits on a chair still owns the person's pixels it swallowed
// (so its joint errors count, instead of the person merely looking untracked), a user
// made of furniture owns no person's pixels however near a person it stands, and one
// user over two people owns a share of both.
#include <array>
#include <cstdint>
#include <vector>

#include "GroundTruth.h"
#include "LabelMaps.h"
#include "Playback.h"

namespace bench {

struct UserShare {
    uint32_t user = 0;
    int pixels = 0;               // all its pixels with a reading
    std::vector<int> onPerson;    // [person id]: those showing that person; [0]: no person
};

struct Ownership {
    bool blank = true;              // no depth reading anywhere (a sensor's first frames)
    std::vector<int> personPixels;  // [person id]: pixels with a reading that show the person
    std::vector<UserShare> users;
    // [person index][joint]: the joint's pixel shows the person's own body, so the joint is
    // in view even where the truth calls it hidden (a neck under the chin, an elbow
    // behind the trunk): the body over it is what a tracker measures.
    std::vector<std::array<bool, kJoints>> jointOnOwnBody;
};

// users: the user node's labels (null: none); persons: person id per pixel (0: none).
void countOwnership(const uint16_t* users, const uint8_t* persons, const uint16_t* depth, int pixelCount,
                    int personCount, Ownership* out);

// Fills frame->jointOnOwnBody from the truth's projected joints.
void markJointsOnOwnBody(const scenes::TruthFrame& truth, const uint8_t* persons, int width, int height,
                         Ownership* frame);

// One played frame against the scene's label maps and truth (truth[i] is frame id i + 1):
// fills *out; false when the label maps do not fit the recording (a person's pixels
// differ from the truth's count), e.g. a cache older than the recording.
bool observeFrame(const FramePixels& px, const LabelMaps& labels, const std::vector<scenes::TruthFrame>& truth,
                  std::vector<uint8_t>* scratch, Ownership* out);

// The user owning most of the person's pixels, when it owns a fair share of them; 0: none.
uint32_t ownerOf(const Ownership& frame, int person);
// Whether the user owns a fair share of the person's pixels.
bool covers(const Ownership& frame, uint32_t user, int person);
// A user that is no person's: it covers no one (furniture, the floor, or a piece of a
// person split off from the user that covers them, such as a raised arm).
bool matchesNoPerson(const Ownership& frame, uint32_t user);

}  // namespace bench

#pragma once
// What a synthetic frame shows, found by rendering: a pixel belongs to a person
// when removing that person from the scene changes it.
#include <vector>

#include "SyntheticScene.h"
#include "usertracker/Tracker.h"

namespace fixture {

// owner[i] = 1 + index of the person seen at pixel i, 0 for the room.
std::vector<int> pixelOwners(const Scene& scene, const usertracker::CameraModel& camera);

// Share of a person's pixels labelled with id, and share of id's pixels that are not that person.
struct LabelAgreement {
    float covered = 0;
    float spill = 0;
};
LabelAgreement agreement(const std::vector<int>& owners, int person, const uint16_t* labels, uint16_t id);

// The user whose centre of mass lies nearest to the point (0 when there is none within maxMm).
usertracker::UserId userNear(const usertracker::Tracker& tracker, const Vec3& point, float maxMm);

}  // namespace fixture

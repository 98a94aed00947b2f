#pragma once
// Everyone's skeleton at one instant, with what people do to each other and to
// things: carrying boxes, resting a hand on someone's shoulder.
#include "Carrying.h"

#include <vector>

namespace scenes {

#include "Motion.h"

struct PosedScene {
    std::vector<BodyState> states;    // one per person
    std::vector<Skeleton> skeletons;  // one per person
    std::vector<CarryState> carries;  // one per Scene::carries entry
};

// Fills *out (sized on the first call, reused after).
void poseEveryone(const Scene& scene, double time, float floorY, PosedScene* out);

}  // namespace scenes

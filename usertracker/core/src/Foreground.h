#pragma once
// Which cells are foreground this frame: clearly nearer than the static scene, and
// wherever that scene is not known yet (the first second, after blank frames, behind
// people who stood still), except farther than a person who stood there: that is the
// scene showing. The floor never is. One pass over all cells, vectorised where the
// processor allows (the same values either way).
#include <cstdint>

#include "BackgroundModel.h"
#include "DepthCells.h"
#include "FloorPlane.h"

namespace usertracker {

// foreground and personsPlace: a 0 or 1 per cell; personsPlace marks where the scene
// is unknown because people have always stood in front of it (BackgroundModel::held).
void classifyForeground(const DepthCells& cells, const FloorPlane& floor, const BackgroundModel& background,
                        uint8_t* foreground, uint8_t* personsPlace);

}  // namespace usertracker

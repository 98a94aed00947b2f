#pragma once
// Furniture that is not a box: chairs with legs and a back, office chairs, tables
// on legs, coat stands with coats and a hat, floor lamps, plants, monitors; each
// built from a few solids.
#include "Primitives.h"

#include <vector>

namespace scenes {

// Appends the piece's solids (owner 0); floorY is the floor's height in the room frame.
void appendFurniture(const Furniture& piece, float floorY, std::vector<Primitive>* out);

}  // namespace scenes

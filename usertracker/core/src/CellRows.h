#pragma once
// The per-row kernels of DepthCells::update: one row of cells from two rows of
// pixels (vectorised where the processor allows, the same values either way).
#include <cstdint>

#include "usertracker/Types.h"

namespace usertracker {

// Cells in the frame's own pixel order: cell k takes pixels 2k and 2k+1 (the last
// pixel twice in a row of odd width) of both rows. depth: the nearest valid reading
// (0 = none); surface: bit (2 * row + column) set for each pixel read within
// Segmentation::jumpMm of that depth.
void cellRow(const uint16_t* row0, const uint16_t* row1, int width, uint16_t maxDepth, uint16_t* depth,
             uint8_t* surface);

// The same row read flipped, for a mirrored frame whose pixel pairs do not match the
// cells' (odd width): cell cx takes unmirrored pixels 2cx and 2cx+1.
void mirroredOddCellRow(const uint16_t* row0, const uint16_t* row1, int width, uint16_t maxDepth, uint16_t* depth,
                        uint8_t* surface);

// A row of cells turned end for end, the surface bits of each cell with it.
void reverseCellRow(uint16_t* depth, uint8_t* surface, int cells);

// Real-world points of a row of cells; returns how many have a reading.
int cellPoints(const uint16_t* depth, const float* xFactor, float yFactor, int cells, Vec3* points);

}  // namespace usertracker

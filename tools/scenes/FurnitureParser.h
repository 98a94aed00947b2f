#pragma once
// Scene-file statements for furniture built from several solids:
//   <kind> <name> at <x> <z> [<option> ...]
// kinds chair, officechair, table, coatstand, lamp, plant, monitor; each kind takes
// the options that make sense for it (see README.md).
#include "SceneStatement.h"

namespace scenes {

// The kind a statement keyword names, or false.
bool furnitureKind(const std::string& keyword, FurnitureKind* kind);
const char* furnitureKeyword(FurnitureKind kind);

// A piece of that kind with its default size and colour.
Furniture defaultFurniture(FurnitureKind kind);

// Reads the options after the name into *piece; false (and the statement's message) on a mistake.
bool parseFurnitureOptions(Statement& s, Furniture* piece);

}  // namespace scenes

/*
 * Turns the option words of a furniture statement into a Furniture record, driven by one table
 * that gives each kind its keyword, accepted options and default piece. The parser finds its table
 * row from the kind already set in the piece, so the keyword lookup and the defaults come before
 * it. Options then overwrite just the fields they mention. Checks that involve several options
 * wait until the whole statement has been read.
 */
#include "FurnitureParser.h"

#include <cstring>

namespace scenes {

namespace {

struct KindInfo {
    FurnitureKind kind;
    const char* keyword;
    const char* options;  // the option words this kind takes, space-separated
    Furniture defaults;
};

// Seat height is set here for office chairs, sofas and armchairs; the other kinds keep the value a
// fresh Furniture starts with.
Furniture piece(FurnitureKind kind, float width, float height, float depth, Rgb color, float lift = 0) {
    Furniture f;
    f.kind = kind;
    f.width = width;
    f.height = height;
    f.depth = depth;
    f.color = color;
    f.lift = lift;
    if (kind == FurnitureKind::OfficeChair) f.seat = 480;
    if (kind == FurnitureKind::Sofa || kind == FurnitureKind::Armchair) f.seat = 430;
    return f;
}

// Sizes: chairs, sofas and armchairs width x back height x seat depth; a table's top and height; a coat
// stand's and a lamp's height with the span of the hooks or the shade; a plant's
// height and foliage width; a monitor's screen, standing on a desk top by default.
const KindInfo kKinds[] = {
    {FurnitureKind::Chair, "chair", "at yaw seat size color", piece(FurnitureKind::Chair, 440, 880, 440, {150, 110, 70})},
    {FurnitureKind::OfficeChair, "officechair", "at yaw seat size color",
     piece(FurnitureKind::OfficeChair, 500, 1050, 480, {45, 45, 50})},
    {FurnitureKind::Table, "table", "at yaw size color", piece(FurnitureKind::Table, 1200, 740, 700, {170, 130, 90})},
    {FurnitureKind::CoatStand, "coatstand", "at height coats hat color",
     piece(FurnitureKind::CoatStand, 460, 1800, 460, {90, 60, 40})},
    {FurnitureKind::Lamp, "lamp", "at height color", piece(FurnitureKind::Lamp, 380, 1650, 380, {230, 220, 190})},
    {FurnitureKind::Plant, "plant", "at height size color", piece(FurnitureKind::Plant, 600, 1100, 600, {60, 120, 50})},
    {FurnitureKind::Monitor, "monitor", "at yaw lift size color",
     piece(FurnitureKind::Monitor, 560, 360, 60, {30, 30, 34}, 740)},
    {FurnitureKind::Sofa, "sofa", "at yaw seat size color", piece(FurnitureKind::Sofa, 1900, 850, 900, {90, 100, 120})},
    {FurnitureKind::Armchair, "armchair", "at yaw seat size color",
     piece(FurnitureKind::Armchair, 880, 900, 850, {120, 70, 60})},
};

// The callers below dereference the result unchecked, so a new FurnitureKind needs its own row in
// kKinds.
const KindInfo* infoOf(FurnitureKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Compares whole words, so "at" is not found inside "seat".
bool takesOption(const KindInfo& info, const std::string& word) {
    std::istringstream in(info.options);
    for (std::string w; in >> w;)
        if (w == word) return true;
    return false;
}

}  // namespace

bool furnitureKind(const std::string& keyword, FurnitureKind* kind) {
    for (const KindInfo& k : kKinds)
        if (keyword == k.keyword) {
            *kind = k.kind;
            return true;
        }
    return false;
}

const char* furnitureKeyword(FurnitureKind kind) { return infoOf(kind)->keyword; }

Furniture defaultFurniture(FurnitureKind kind) { return infoOf(kind)->defaults; }

// Options may come in any order, and a repeated one replaces the earlier value. The piece's kind
// and name must be set beforehand: the kind selects the table row and the name appears in the
// messages.
bool parseFurnitureOptions(Statement& s, Furniture* f) {
    const KindInfo& info = *infoOf(f->kind);
    bool placed = false;
    while (!s.atEnd() && !s.failed()) {
        std::string w;
        s.word(&w, "");
        if (!takesOption(info, w)) return s.unexpected(w);
        if (w == "at") {
            // True only when both coordinates were read, since z is not attempted after a bad x.
            placed = s.number(&f->x, "x", -50000, 50000) && s.number(&f->z, "z", -50000, 50000);
        } else if (w == "yaw") {
            s.number(&f->yaw, "yaw", -360, 360);
        } else if (w == "lift") {
            s.number(&f->lift, "lift", 0, 10000);
        } else if (w == "seat") {
            s.number(&f->seat, "seat height", 250, 800);
        } else if (w == "height") {
            s.number(&f->height, "height", 300, 3000);
        } else if (w == "coats") {
            long n = 0;
            // The upper limit of 4 matches the four hooks that coatStand builds.
            if (s.integer(&n, "number of coats", 0, 4)) f->coats = int(n);
        } else if (w == "hat") {
            f->hat = true;
        } else if (w == "size") {
            // These two kinds take width and height only. For example, "size 800 1200" on a
            // default plant leaves its depth at 600.
            const bool flat = f->kind == FurnitureKind::Plant || f->kind == FurnitureKind::Monitor;
            s.number(&f->width, "width", 100, 5000) && s.number(&f->height, "height", 100, 3000) &&
                (flat || s.number(&f->depth, "depth", 100, 5000));
        } else if (w == "color") {
            s.color(&f->color, "colour");
        }
    }
    // The number results above are mostly ignored because the statement remembers a failure.
    // Returning here keeps that first message instead of going on to complain about a missing
    // position.
    if (s.failed()) return false;
    if (!placed) return s.fail(std::string(info.keyword) + " '" + f->name + "' needs 'at <x> <z>'");
    // Checked after the loop because seat and size can come in either order. A default sofa is 850
    // high: seat 700 just fits (700 + 150 = 850), while seat 750 needs a larger size.
    if (takesOption(info, "seat") && f->seat + 150 > f->height)
        return s.fail(std::string(info.keyword) + " '" + f->name + "': the back must reach 150 mm above the seat");
    return true;
}

}  // namespace scenes

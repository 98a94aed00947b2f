// Scene text files: one statement per line, '#' starts a comment.
#include "Scene.h"
#include "SceneStatement.h"
#include "FurnitureParser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenes {

namespace {

// Cuts the line at the first '#', even inside a word; with none, find gives npos and substr keeps
// the whole line. Splitting is on whitespace, so the carriage return of a CRLF line vanishes, and
// a blank or comment-only line gives an empty vector.
std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Leaves *pose alone when no name matches, so the caller can report the unknown word.
bool armPreset(const std::string& name, ArmPose* pose) {
    struct Preset { const char* name; ArmPose pose; };
    // Values stand in the field order of ArmPose (upperRaise, upperSwing, foreRaise, foreSwing,
    // wave, rest, restOn), so reordering those fields changes the meaning of each row. In "wave"
    // the 25 swings the forearm's raise about 180.
    static const Preset presets[] = {
        {"down", {8, 0, 10, 30, 0, 0, 0}},
        {"front", {25, 90, 95, 105, 0, 0, 0}},   // hand in front of the chest, pointing at the screen
        {"point", {85, 90, 87, 90, 0, 0, 0}},    // arm stretched out towards the sensor
        {"psi", {90, 0, 180, 0, 0, 0, 0}},       // upper arm horizontal to the side, forearm up
        {"wave", {80, 20, 180, 0, 25, 0, 0}},
        {"up", {175, 0, 178, 0, 0, 0, 0}},
        {"hip", {30, -10, 60, 180, 0, 0, 0}},    // hand resting on the hip
    };
    for (const Preset& p : presets)
        if (name == p.name) {
            *pose = p.pose;
            return true;
        }
    return false;
}

// Looks at the next word to choose between three forms: "on <person>", four angles, or a preset
// name. Whenever it returns false, the statement already holds a message.
bool parseArm(Statement& s, const Scene& scene, const std::string& who, ArmPose* pose) {
    if (s.peekIs("on")) {
        std::string on, other;
        s.word(&on, "");
        if (!s.word(&other, "a person name")) return false;
        // Tested before the search, because the person being keyed is already declared and would
        // be found there.
        if (other == who) return s.fail("'" + who + "' cannot rest a hand on their own shoulder");
        for (size_t i = 0; i < scene.persons.size(); ++i)
            if (scene.persons[i].name == other) {
                // Stores the person id, index + 1, so the first person gives 1 and 0 stays free
                // for no one. The angles keep their defaults.
                pose->restOn = int(i + 1);
                pose->rest = 1;
                return true;
            }
        return s.fail("unknown person '" + other + "' (declare it with 'person' first)");
    }
    // One leading number commits the pose to all four angles: "left 90 psi" fails because the
    // upper arm swing must be a number.
    if (s.peekIsNumber()) {
        return s.number(&pose->upperRaise, "upper arm raise", -360, 360) &&
               s.number(&pose->upperSwing, "upper arm swing", -360, 360) &&
               s.number(&pose->foreRaise, "forearm raise", -360, 360) &&
               s.number(&pose->foreSwing, "forearm swing", -360, 360);
    }
    std::string name;
    if (!s.word(&name, "an arm pose")) return false;
    if (!armPreset(name, pose))
        return s.fail("unknown arm pose '" + name + "' (down, front, point, psi, wave, up, hip, on <person> or four angles)");
    return true;
}

// Appends a key to one channel. Comparing with the last key alone finds a duplicate, because
// keyStatement refuses times before the person's latest key; together the two checks keep each
// track in strictly rising time order.
template <typename T>
bool addKey(Statement& s, std::vector<Key<T>>& track, double time, const T& value, const std::string& who,
            const char* channel) {
    if (!track.empty() && track.back().time == time)
        return s.fail("'" + who + "' already has a " + channel + " key at " + formatNumber(time) + " s");
    track.push_back(Key<T>{time, value});
    return true;
}

// Fills one scene from one text. The handlers leave their problems in the Statement, and parse
// looks there after each line. Names are looked up at once, so a person or box must be declared
// above the lines that use it. sawDuration_ is not cleared between texts, so each text needs a new
// Parser.
class Parser {
public:
    Parser(const std::string& source, Scene* scene) : source_(source), scene_(scene) {}

    // Stops at the first statement that fails, so a handler can rely on the lines above having
    // been accepted. Blank and comment lines are counted too, which keeps the reported numbers
    // equal to those of the text.
    bool parse(const std::string& text, std::string* error) {
        *scene_ = Scene{};
        std::istringstream in(text);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::vector<std::string> words = splitWords(line);
            // Statement::keyword() reads the first word without a check, so an empty list must not
            // get that far.
            if (words.empty()) continue;
            Statement s(std::move(words));
            statement(s, lineNo);
            if (s.failed()) return report(lineNo, s.message(), error);
        }
        if (!sawDuration_) return report(0, "the scene has no duration", error);
        for (const Person& p : scene_->persons)
            if (p.position.empty()) return report(p.line, "person '" + p.name + "' has no position key", error);
        return true;
    }

private:
    bool report(int line, const std::string& message, std::string* error) {
        if (error) *error = source_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
        return false;
    }

    // Chooses the handler by the first word. Furniture keywords are tried last, through
    // furnitureKind, which also supplies the kind.
    void statement(Statement& s, int line) {
        const std::string& k = s.keyword();
        if (k == "name") nameStatement(s);
        else if (k == "duration") durationStatement(s);
        else if (k == "seed") seedStatement(s);
        else if (k == "sensor") sensorStatement(s);
        else if (k == "room") roomStatement(s);
        else if (k == "box") boxStatement(s);
        else if (k == "person") personStatement(s, line);
        else if (k == "key") keyStatement(s);
        else if (k == "family") s.word(&scene_->family, "a family name");
        else if (k == "carry") carryStatement(s);
        else if (FurnitureKind kind; furnitureKind(k, &kind)) furnitureStatement(s, kind);
        else s.fail("unknown statement '" + k + "'");
        // Handlers that loop over options use up the line, but those with fixed operands can leave
        // words behind: "seed 5 6" fails here with "unexpected '6' at the end of 'seed'".
        if (!s.failed() && !s.atEnd()) {
            std::string extra;
            s.word(&extra, "");
            s.fail("unexpected '" + extra + "' at the end of '" + k + "'");
        }
    }

    void nameStatement(Statement& s) { s.word(&scene_->name, "a scene name"); }

    void durationStatement(Statement& s) {
        double seconds = 0;
        // The lower limit is the length of one frame, so the frame count is at least 1; the upper
        // limit gives 18000 frames.
        if (!s.number(&seconds, "duration", 1.0 / kFramesPerSecond, 600)) return;
        // Rounds to the nearest frame: 2.51 s is 75.3 frames and becomes 75.
        scene_->frames = int(std::lround(seconds * kFramesPerSecond));
        // Scene already has a default frame count, so only this flag shows whether the text gave a
        // duration.
        sawDuration_ = true;
    }

    void seedStatement(Statement& s) {
        long seed = 0;
        if (s.integer(&seed, "seed", 0, 4294967295L)) scene_->seed = uint32_t(seed);
    }

    void sensorStatement(Statement& s) {
        // Options come in any order, and a repeated one overwrites the earlier value. The loop
        // condition guarantees a word, so the read below cannot fail and its empty description is
        // not printed. Testing failed() ends the loop at the first bad option. The other option
        // loops work the same way.
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "height") {
                s.number(&scene_->sensorHeight, "sensor height", 100, 3000);
            } else if (w == "pitch") {
                s.number(&scene_->sensorPitch, "sensor pitch", -30, 45);
            } else if (w == "blank") {
                long frames = 0;
                if (s.integer(&frames, "blank frames", 0, 100000)) scene_->blankFrames = int(frames);
            } else if (w == "mirror") {
                std::string m;
                if (!s.word(&m, "on or off")) return;
                if (m == "on" || m == "off") scene_->mirror = m == "on";
                else s.fail("sensor mirror must be on or off, not '" + m + "'");
            } else if (w == "model") {
                std::string m;
                if (!s.word(&m, "a sensor model")) return;
                if (m == "realistic") scene_->sensorModel = SensorModelKind::Realistic;
                else if (m == "ideal") scene_->sensorModel = SensorModelKind::Ideal;
                else s.fail("unknown sensor model '" + m + "' (realistic or ideal)");
            } else {
                s.unexpected(w);
            }
        }
        // Compares with the room as known so far. With the default ceiling of 2700, "sensor height
        // 2800" is accepted only after a room line that sets a height above 2800.
        if (!s.failed() && scene_->sensorHeight >= scene_->room.height)
            s.fail("the sensor must be below the ceiling");
    }

    void roomStatement(Statement& s) {
        Room& room = scene_->room;
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "width") s.number(&room.width, "room width", 1000, 50000);
            else if (w == "depth") s.number(&room.depth, "room depth", 1000, 50000);
            else if (w == "height") s.number(&room.height, "room height", 1000, 10000);
            else if (w == "wall") s.color(&room.wall, "wall colour");
            else if (w == "floor") s.color(&room.floor, "floor colour");
            else if (w == "ceiling") s.color(&room.ceiling, "ceiling colour");
            else s.unexpected(w);
        }
        // Repeats the sensor's check from the other side, so a room line that follows the sensor
        // line cannot lower the ceiling onto it. The default sensor height counts as well: "room
        // height 1000" alone fails, as 1000 >= 1000.
        if (!s.failed() && scene_->sensorHeight >= room.height) s.fail("the sensor must be below the ceiling");
    }

    // Boxes, persons and furniture share one set of names, compared exactly, so a name in a
    // message or a lookup means one thing only.
    bool nameIsFree(Statement& s, const std::string& name) {
        for (const Box& b : scene_->boxes)
            if (b.name == name) return s.fail("the name '" + name + "' is already used by a box");
        for (const Person& p : scene_->persons)
            if (p.name == name) return s.fail("the name '" + name + "' is already used by a person");
        for (const Furniture& f : scene_->furniture)
            if (f.name == name) return s.fail("the name '" + name + "' is already used by a " + furnitureKeyword(f.kind));
        return true;
    }

    void boxStatement(Statement& s) {
        if (scene_->boxes.size() >= kMaxBoxes) {
            s.fail("more than " + std::to_string(kMaxBoxes) + " boxes");
            return;
        }
        Box box;
        if (!s.word(&box.name, "a box name") || !nameIsFree(s, box.name)) return;
        // Box has default values for place and size, so a missing 'at' or 'size' could not be seen
        // from the box itself. The remaining options may be left out.
        bool placed = false, sized = false;
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "at") {
                placed = s.number(&box.x, "box x", -50000, 50000) && s.number(&box.z, "box z", -50000, 50000);
            } else if (w == "size") {
                sized = s.number(&box.width, "box width", 1, 50000) && s.number(&box.height, "box height", 1, 50000) &&
                        s.number(&box.depth, "box depth", 1, 50000);
            } else if (w == "yaw") {
                s.number(&box.yaw, "box yaw", -360, 360);
            } else if (w == "lift") {
                s.number(&box.lift, "box lift", 0, 10000);
            } else if (w == "color") {
                s.color(&box.color, "box colour");
            } else {
                s.unexpected(w);
            }
        }
        // Keeps a box with a bad option out of the scene, even if 'at' and 'size' were both read.
        if (s.failed()) return;
        if (!placed) s.fail("box '" + box.name + "' needs 'at <x> <z>'");
        else if (!sized) s.fail("box '" + box.name + "' needs 'size <width> <height> <depth>'");
        else scene_->boxes.push_back(box);
    }

    void personStatement(Statement& s, int line) {
        if (scene_->persons.size() >= kMaxPersons) {
            s.fail("more than " + std::to_string(kMaxPersons) + " persons");
            return;
        }
        Person person;
        person.line = line;
        if (!s.word(&person.name, "a person name") || !nameIsFree(s, person.name)) return;
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "height") s.number(&person.height, "person height", 1000, 2200);
            else if (w == "build") s.number(&person.build, "build", 0.6, 1.6);
            else if (w == "skin") s.color(&person.skin, "skin colour");
            else if (w == "hair") s.color(&person.hair, "hair colour");
            else if (w == "shirt") s.color(&person.shirt, "shirt colour");
            else if (w == "trousers") s.color(&person.trousers, "trousers colour");
            else if (w == "shoes") s.color(&person.shoes, "shoes colour");
            else if (w == "hairstyle") hairStyleOption(s, &person);
            else if (w == "clothes") clothesOption(s, &person);
            else if (w == "sway") s.number(&person.sway, "sway", 0, 50);
            else s.unexpected(w);
        }
        // Persons are only appended, so the index given here is final; ArmPose::restOn and
        // Carry::person rely on that. Boxes are handled alike for Carry::box.
        if (!s.failed()) scene_->persons.push_back(person);
    }

    // Sets one or more channels of a person at a single time: "key p1 2 pos 0 1500 face 90" adds
    // one key to position and one to facing, both at 2 s.
    void keyStatement(Statement& s) {
        std::string name;
        if (!s.word(&name, "a person name")) return;
        // The pointer stays valid through the statement because no person is added meanwhile.
        // Names are unique, so the search needs no early exit.
        Person* person = nullptr;
        for (Person& p : scene_->persons)
            if (p.name == name) person = &p;
        if (!person) {
            s.fail("unknown person '" + name + "' (declare it with 'person' first)");
            return;
        }
        double time = 0;
        if (!s.number(&time, "key time", 0, 600)) return;
        // Time may not run backwards across channels: after a pos key at 3 s, a face key at 2 s is
        // refused even if it is the first. An equal time passes, so several lines can set
        // different channels at the same moment.
        if (time < lastKeyTime(*person)) {
            s.fail("key time " + formatNumber(time) + " s comes before an earlier key of '" + name + "'");
            return;
        }
        // Without this test the loop below would not run and the empty key would be accepted
        // silently.
        if (s.atEnd()) {
            s.fail("key of '" + name + "' sets nothing (pos, face, lean, left, right, sit or stand)");
            return;
        }
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "pos") {
                FloorPoint p;
                if (s.number(&p.x, "x", -50000, 50000) && s.number(&p.z, "z", 300, 50000))
                    addKey(s, person->position, time, p, name, "pos");
            } else if (w == "face") {
                float v = 0;
                if (s.number(&v, "facing", -720, 720)) addKey(s, person->facing, time, v, name, "face");
            } else if (w == "lean") {
                float v = 0;
                if (s.number(&v, "lean", -30, 90)) addKey(s, person->lean, time, v, name, "lean");
            } else if (w == "left" || w == "right") {
                // Starts from the default pose, not from the arm's previous key, so nothing
                // carries over between keys.
                ArmPose arm;
                if (parseArm(s, *scene_, name, &arm))
                    addKey(s, w == "left" ? person->leftArm : person->rightArm, time, arm, name, w.c_str());
            } else if (w == "sit") {
                // Without a number the seat height comes from the last sitting key: after "sit
                // 500" and a later "stand", a plain "sit" again means 500. With no earlier key it
                // is the default of Sitting.
                Sitting sit{1, lastSeat(*person)};
                if (s.peekIsNumber() && !s.number(&sit.seatHeight, "seat height", 250, 800)) return;
                addKey(s, person->sitting, time, sit, name, "sit");
            } else if (w == "stand") {
                // Standing is a key of the sitting channel with amount 0. Keeping the last seat
                // height means only the amount changes on the way up. As both words share one
                // track, "sit" and "stand" at the same time are refused as duplicates.
                addKey(s, person->sitting, time, Sitting{0, lastSeat(*person)}, name, "sit");
            } else {
                s.unexpected(w);
            }
        }
    }

    static float lastSeat(const Person& p) { return p.sitting.empty() ? Sitting{}.seatHeight : p.sitting.back().value.seatHeight; }

    void hairStyleOption(Statement& s, Person* person) {
        std::string h;
        if (!s.word(&h, "a hair style")) return;
        if (h == "short" || h == "long") person->hairStyle = h == "long" ? HairStyle::Long : HairStyle::Short;
        else s.fail("unknown hair style '" + h + "' (short or long)");
    }

    void clothesOption(Statement& s, Person* person) {
        std::string c;
        if (!s.word(&c, "a kind of clothes")) return;
        if (c == "fitted") person->clothes = Clothes::Fitted;
        else if (c == "loose") person->clothes = Clothes::Loose;
        else if (c == "skirt") person->clothes = Clothes::Skirt;
        else if (c == "coat") person->clothes = Clothes::Coat;
        else s.fail("unknown clothes '" + c + "' (fitted, loose, skirt or coat)");
    }

    void furnitureStatement(Statement& s, FurnitureKind kind) {
        if (scene_->furniture.size() >= kMaxFurniture) {
            s.fail("more than " + std::to_string(kMaxFurniture) + " pieces of furniture");
            return;
        }
        // The kind's defaults come first, so that the options read below overwrite only what the
        // line mentions.
        Furniture piece = defaultFurniture(kind);
        if (!s.word(&piece.name, "a name") || !nameIsFree(s, piece.name)) return;
        if (parseFurnitureOptions(s, &piece)) scene_->furniture.push_back(piece);
    }

    // carry <person> <box> from <t> until <t>
    void carryStatement(Statement& s) {
        Carry carry;
        std::string who, what, from, until;
        if (!s.word(&who, "a person name") || !s.word(&what, "a box name")) return;
        // Names are turned into indices right away, which is why both the person and the box must
        // already be declared.
        if (!findIndex(scene_->persons, who, &carry.person)) {
            s.fail("unknown person '" + who + "' (declare it with 'person' first)");
            return;
        }
        if (!findIndex(scene_->boxes, what, &carry.box)) {
            s.fail("unknown box '" + what + "' (declare it with 'box' first)");
            return;
        }
        if (!s.word(&from, "'from'")) return;
        if (from != "from") {
            s.fail("expected 'from <time>', not '" + from + "'");
            return;
        }
        if (!s.number(&carry.from, "carry start", 0, 600) || !s.word(&until, "'until'")) return;
        if (until != "until") {
            s.fail("expected 'until <time>', not '" + until + "'");
            return;
        }
        if (!s.number(&carry.until, "carry end", 0, 600)) return;
        // The minimum is three handling times, 3 * 0.6 = 1.8 s: picking up and putting down take
        // 1.2 s and leave at least 0.6 s between them. From 2 until 3.5 is refused, since 3.5 <
        // 3.8.
        if (carry.until < carry.from + kMinCarrySeconds) {
            s.fail("a carry must last at least " + formatNumber(kMinCarrySeconds) + " s");
            return;
        }
        for (const Carry& c : scene_->carries) {
            // The end of a carry is not part of it: 1 to 3 and 3 to 5 do not overlap, because 3 <
            // 3 is false, while 2.9 to 5 would overlap the first.
            const bool overlaps = carry.from < c.until && c.from < carry.until;
            // An overlap in time matters only if the box or the person is the same; two persons
            // may carry different boxes at once.
            if (overlaps && (c.box == carry.box || c.person == carry.person)) {
                s.fail("'" + who + "' carrying '" + what + "' overlaps an earlier carry");
                return;
            }
        }
        // Carries stay in the order of the text, which need not be the order of their times.
        scene_->carries.push_back(carry);
    }

    // Works for any element type with a name, and leaves *index alone when nothing matches.
    template <typename T>
    static bool findIndex(const std::vector<T>& things, const std::string& name, size_t* index) {
        for (size_t i = 0; i < things.size(); ++i)
            if (things[i].name == name) {
                *index = i;
                return true;
            }
        return false;
    }

    // Takes the latest time over all channels; the last key of each track is its latest. A person
    // without keys gives 0, the lowest time a key may have. A new channel in Person needs its line
    // here, or its keys could precede earlier ones.
    static double lastKeyTime(const Person& p) {
        double t = 0;
        if (!p.position.empty()) t = std::max(t, p.position.back().time);
        if (!p.facing.empty()) t = std::max(t, p.facing.back().time);
        if (!p.lean.empty()) t = std::max(t, p.lean.back().time);
        if (!p.leftArm.empty()) t = std::max(t, p.leftArm.back().time);
        if (!p.rightArm.empty()) t = std::max(t, p.rightArm.back().time);
        if (!p.sitting.empty()) t = std::max(t, p.sitting.back().time);
        return t;
    }

    std::string source_;
    // Not owned; it must outlive the parser, and parse resets the scene it points to before
    // reading.
    Scene* scene_;
    bool sawDuration_ = false;
};

}  // namespace

// Parses into a local scene and moves it out only on success, so a failure here leaves the
// caller's scene as it was.
bool parseScene(const std::string& text, const std::string& sourceName, Scene* scene, std::string* error) {
    Scene parsed;
    Parser parser(sourceName, &parsed);
    if (!parser.parse(text, error)) return false;
    *scene = std::move(parsed);
    return true;
}

bool loadSceneFile(const std::string& path, Scene* scene, std::string* error) {
    // Binary mode passes line ends through unchanged; splitWords drops the carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the scene file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseScene(text.str(), path, scene, error)) return false;
    // A name statement wins; otherwise the name is the file name up to its first dot:
    // "scenes/walk.txt" gives "walk".
    if (scene->name.empty()) {
        const size_t slash = path.find_last_of('/');
        std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
        scene->name = stem.substr(0, stem.find('.'));
    }
    return true;
}

}  // namespace scenes

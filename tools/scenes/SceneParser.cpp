// Scene text files: one statement per line, '#' starts a comment.
#include "Scene.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenes {

namespace {

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads the words of one statement, turning every problem into a message.
class Statement {
public:
    explicit Statement(std::vector<std::string> words) : words_(std::move(words)) {}

    bool atEnd() const { return next_ >= words_.size(); }
    const std::string& keyword() const { return words_[0]; }
    bool failed() const { return !message_.empty(); }
    const std::string& message() const { return message_; }

    bool fail(const std::string& message) {
        if (message_.empty()) message_ = message;
        return false;
    }

    bool word(std::string* out, const char* what) {
        if (atEnd()) return fail(std::string("expected ") + what + " after '" + words_[next_ - 1] + "'");
        *out = words_[next_++];
        return true;
    }

    bool peekIs(const char* w) const { return !atEnd() && words_[next_] == w; }
    bool peekIsNumber() const {
        if (atEnd()) return false;
        char* end = nullptr;
        std::strtod(words_[next_].c_str(), &end);
        return end && *end == '\0' && end != words_[next_].c_str();
    }

    bool number(double* out, const char* what, double lo, double hi) {
        std::string w;
        if (!word(&w, what)) return false;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(w.c_str(), &end);
        if (end == w.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            return fail(std::string(what) + " must be a number, not '" + w + "'");
        if (v < lo || v > hi) return fail(std::string(what) + " " + w + " is outside " + formatNumber(lo) + " to " + formatNumber(hi));
        *out = v;
        return true;
    }

    bool number(float* out, const char* what, double lo, double hi) {
        double v = 0;
        if (!number(&v, what, lo, hi)) return false;
        *out = float(v);
        return true;
    }

    bool integer(long* out, const char* what, long lo, long hi) {
        double v = 0;
        if (!number(&v, what, double(lo), double(hi))) return false;
        if (v != std::floor(v)) return fail(std::string(what) + " must be a whole number");
        *out = long(v);
        return true;
    }

    bool color(Rgb* out, const char* what) {
        long r = 0, g = 0, b = 0;
        if (!integer(&r, what, 0, 255) || !integer(&g, what, 0, 255) || !integer(&b, what, 0, 255)) return false;
        *out = Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        return true;
    }

    bool unexpected(const std::string& w) { return fail("unknown word '" + w + "' in '" + keyword() + "'"); }

private:
    std::vector<std::string> words_;
    size_t next_ = 1;
    std::string message_;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool armPreset(const std::string& name, ArmPose* pose) {
    struct Preset { const char* name; ArmPose pose; };
    static const Preset presets[] = {
        {"down", {8, 0, 10, 30, 0}},
        {"front", {25, 90, 95, 105, 0}},   // hand in front of the chest, pointing at the screen
        {"point", {85, 90, 87, 90, 0}},    // arm stretched out towards the sensor
        {"psi", {90, 0, 180, 0, 0}},       // upper arm horizontal to the side, forearm up
        {"wave", {80, 20, 180, 0, 25}},
        {"up", {175, 0, 178, 0, 0}},
        {"hip", {30, -10, 60, 180, 0}},    // hand resting on the hip
    };
    for (const Preset& p : presets)
        if (name == p.name) {
            *pose = p.pose;
            return true;
        }
    return false;
}

bool parseArm(Statement& s, ArmPose* pose) {
    if (s.peekIsNumber()) {
        return s.number(&pose->upperRaise, "upper arm raise", -360, 360) &&
               s.number(&pose->upperSwing, "upper arm swing", -360, 360) &&
               s.number(&pose->foreRaise, "forearm raise", -360, 360) &&
               s.number(&pose->foreSwing, "forearm swing", -360, 360);
    }
    std::string name;
    if (!s.word(&name, "an arm pose")) return false;
    if (!armPreset(name, pose))
        return s.fail("unknown arm pose '" + name + "' (down, front, point, psi, wave, up, hip or four angles)");
    return true;
}

template <typename T>
bool addKey(Statement& s, std::vector<Key<T>>& track, double time, const T& value, const std::string& who,
            const char* channel) {
    if (!track.empty() && track.back().time == time)
        return s.fail("'" + who + "' already has a " + channel + " key at " + formatNumber(time) + " s");
    track.push_back(Key<T>{time, value});
    return true;
}

class Parser {
public:
    Parser(const std::string& source, Scene* scene) : source_(source), scene_(scene) {}

    bool parse(const std::string& text, std::string* error) {
        *scene_ = Scene{};
        std::istringstream in(text);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::vector<std::string> words = splitWords(line);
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
        else s.fail("unknown statement '" + k + "'");
        if (!s.failed() && !s.atEnd()) {
            std::string extra;
            s.word(&extra, "");
            s.fail("unexpected '" + extra + "' at the end of '" + k + "'");
        }
    }

    void nameStatement(Statement& s) { s.word(&scene_->name, "a scene name"); }

    void durationStatement(Statement& s) {
        double seconds = 0;
        if (!s.number(&seconds, "duration", 1.0 / kFramesPerSecond, 600)) return;
        scene_->frames = int(std::lround(seconds * kFramesPerSecond));
        sawDuration_ = true;
    }

    void seedStatement(Statement& s) {
        long seed = 0;
        if (s.integer(&seed, "seed", 0, 4294967295L)) scene_->seed = uint32_t(seed);
    }

    void sensorStatement(Statement& s) {
        while (!s.atEnd() && !s.failed()) {
            std::string w;
            s.word(&w, "");
            if (w == "height") {
                s.number(&scene_->sensorHeight, "sensor height", 100, 3000);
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
        if (!s.failed() && scene_->sensorHeight >= room.height) s.fail("the sensor must be below the ceiling");
    }

    bool nameIsFree(Statement& s, const std::string& name) {
        for (const Box& b : scene_->boxes)
            if (b.name == name) return s.fail("the name '" + name + "' is already used by a box");
        for (const Person& p : scene_->persons)
            if (p.name == name) return s.fail("the name '" + name + "' is already used by a person");
        return true;
    }

    void boxStatement(Statement& s) {
        if (scene_->boxes.size() >= kMaxBoxes) {
            s.fail("more than " + std::to_string(kMaxBoxes) + " boxes");
            return;
        }
        Box box;
        if (!s.word(&box.name, "a box name") || !nameIsFree(s, box.name)) return;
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
            else s.unexpected(w);
        }
        if (!s.failed()) scene_->persons.push_back(person);
    }

    void keyStatement(Statement& s) {
        std::string name;
        if (!s.word(&name, "a person name")) return;
        Person* person = nullptr;
        for (Person& p : scene_->persons)
            if (p.name == name) person = &p;
        if (!person) {
            s.fail("unknown person '" + name + "' (declare it with 'person' first)");
            return;
        }
        double time = 0;
        if (!s.number(&time, "key time", 0, 600)) return;
        if (time < lastKeyTime(*person)) {
            s.fail("key time " + formatNumber(time) + " s comes before an earlier key of '" + name + "'");
            return;
        }
        if (s.atEnd()) {
            s.fail("key of '" + name + "' sets nothing (pos, face, lean, left or right)");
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
                ArmPose arm;
                if (parseArm(s, &arm))
                    addKey(s, w == "left" ? person->leftArm : person->rightArm, time, arm, name, w.c_str());
            } else {
                s.unexpected(w);
            }
        }
    }

    static double lastKeyTime(const Person& p) {
        double t = 0;
        if (!p.position.empty()) t = std::max(t, p.position.back().time);
        if (!p.facing.empty()) t = std::max(t, p.facing.back().time);
        if (!p.lean.empty()) t = std::max(t, p.lean.back().time);
        if (!p.leftArm.empty()) t = std::max(t, p.leftArm.back().time);
        if (!p.rightArm.empty()) t = std::max(t, p.rightArm.back().time);
        return t;
    }

    std::string source_;
    Scene* scene_;
    bool sawDuration_ = false;
};

}  // namespace

bool parseScene(const std::string& text, const std::string& sourceName, Scene* scene, std::string* error) {
    Scene parsed;
    Parser parser(sourceName, &parsed);
    if (!parser.parse(text, error)) return false;
    *scene = std::move(parsed);
    return true;
}

bool loadSceneFile(const std::string& path, Scene* scene, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the scene file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseScene(text.str(), path, scene, error)) return false;
    if (scene->name.empty()) {
        const size_t slash = path.find_last_of('/');
        std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
        scene->name = stem.substr(0, stem.find('.'));
    }
    return true;
}

}  // namespace scenes

/*
 * Writes and reads the line-based text form of the ground truth: an F line opens a frame, P lines
 * add its persons, and J lines fill in their joints. The reader attaches each P line to the latest
 * frame and each J line to the person with that id in the same frame, so the order of lines
 * carries meaning. File reading only loads the text and leaves the rest to parseTruth.
 */
#include "GroundTruth.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace scenes {

// Each line starts with '#', so parseTruth skips the header and does not compare its counts with
// the frames that follow.
bool writeTruthHeader(std::FILE* out, const std::string& sceneName, int frames, int persons) {
    return std::fprintf(out,
                        "# ground truth of scene %s: %d frames, %d persons\n"
                        "# F <frame_id> <timestamp_us>\n"
                        "# P <person_id> <visible_pixels>\n"
                        "# J <person_id> <joint> <rx> <ry> <rz> <px> <py> <pz> <visible>\n",
                        sceneName.c_str(), frames, persons) > 0;
}

// Once a write fails, ok stays false and the remaining lines are not attempted. Nine significant
// digits are enough for a float to survive the round trip through text.
bool writeTruthFrame(std::FILE* out, const TruthFrame& frame) {
    bool ok = std::fprintf(out, "F %d %llu\n", frame.frameId, static_cast<unsigned long long>(frame.timestampUs)) > 0;
    for (const PersonTruth& p : frame.persons) ok = ok && std::fprintf(out, "P %d %d\n", p.id, p.visiblePixels) > 0;
    // A second pass, so that the P lines of the whole frame precede its J lines; the reader
    // rejects a J line whose person it has not yet met.
    for (const PersonTruth& p : frame.persons)
        for (int j = 0; j < kJointCount; ++j) {
            const JointTruth& t = p.joints[j];
            ok = ok && std::fprintf(out, "J %d %s %.9g %.9g %.9g %.9g %.9g %.9g %d\n", p.id, jointName(j), t.real.x,
                                    t.real.y, t.real.z, t.projective.x, t.projective.y, t.projective.z,
                                    t.visible ? 1 : 0) > 0;
        }
    return ok;
}

namespace {

// Searches the same jointName table the writer prints from, so both sides share one spelling; -1
// means no such joint.
int jointIndex(const std::string& name) {
    for (int j = 0; j < kJointCount; ++j)
        if (name == jointName(j)) return j;
    return -1;
}

// The pointer leads into frame.persons and holds only until another person is added there.
PersonTruth* findPerson(TruthFrame& frame, int id) {
    for (PersonTruth& p : frame.persons)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

// Earlier contents of *frames are dropped first. On failure, the frames and persons read before
// the bad line stay in it. A joint without a J line is no error and keeps its defaults, with
// visible false.
bool parseTruth(const std::string& text, const std::string& sourceName, std::vector<TruthFrame>* frames,
                std::string* error) {
    frames->clear();
    std::istringstream in(text);
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read; comments and blank
    // lines count too.
    auto fail = [&](const std::string& message) {
        if (error) *error = sourceName + ":" + std::to_string(lineNo) + ": " + message;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string rest;
        if (kind == "F") {
            TruthFrame f;
            // Reading one more word succeeds only if something is left over, so extra fields are
            // rejected while trailing spaces, or the carriage return of a CRLF file, pass.
            if (!(words >> f.frameId >> f.timestampUs) || (words >> rest)) return fail("malformed F line");
            frames->push_back(std::move(f));
        } else if (kind == "P") {
            PersonTruth p;
            if (!(words >> p.id >> p.visiblePixels) || (words >> rest)) return fail("malformed P line");
            if (frames->empty()) return fail("P line before the first F line");
            if (findPerson(frames->back(), p.id)) return fail("person " + std::to_string(p.id) + " appears twice");
            frames->back().persons.push_back(p);
        } else if (kind == "J") {
            int id = 0, visible = 0;
            std::string name;
            JointTruth t;
            if (!(words >> id >> name >> t.real.x >> t.real.y >> t.real.z >> t.projective.x >> t.projective.y >>
                  t.projective.z >> visible) ||
                (words >> rest) || (visible != 0 && visible != 1))
                return fail("malformed J line");
            const int joint = jointIndex(name);
            if (joint < 0) return fail("unknown joint '" + name + "'");
            PersonTruth* p = frames->empty() ? nullptr : findPerson(frames->back(), id);
            if (!p) return fail("J line for person " + std::to_string(id) + " without its P line");
            t.visible = visible == 1;
            p->joints[joint] = t;
        } else {
            return fail("unknown line kind '" + kind + "'");
        }
    }
    return true;
}

// An empty file is not an error: it gives success with no frames.
bool readTruthFile(const std::string& path, std::vector<TruthFrame>* frames, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the ground-truth file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseTruth(text.str(), path, frames, error);
}

}  // namespace scenes

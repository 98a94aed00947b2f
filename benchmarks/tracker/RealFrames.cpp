/*
 * Measures the user node on real depth images whose head and hands were labelled by hand. The
 * labels are read and grouped by image; each image is then turned into a temporary recording,
 * played with the user node, and compared with its labels. During playback an observer notes which
 * user covers the labelled points, and afterwards those notes are matched by frame index with the
 * recorded skeletons. Times and errors describe the first labelled person, while the other
 * persons' labels serve to tell expected users from surplus ones.
 */
#include "RealFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "Camera.h"
#include "OniRecorder.h"
#include "Platform.h"
#include "Playback.h"

namespace bench {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBlankFrames = 15;        // a real sensor's first frames are often blank
constexpr int kStillFrames = 90;        // then the frame, held for 3 s
constexpr int kSettleFrames = 30;       // judged from 1 s after the first depth
constexpr int kLabelRadiusPx = 15;      // the labels are placed by eye, +-15 px
constexpr int kMinUserPixels = 300;     // smaller users are not counted as users
constexpr float kReported = 0.5f;
// Indices into UserSample's joints and confidence, in the order of Playback.cpp's joint table.
constexpr int kHead = 0, kLeftHand = 5, kRightHand = 8;

// A labelled pixel; a negative coordinate marks it as unknown, which is also the default.
struct Point {
    float x = -1, y = -1;
    bool known() const { return x >= 0 && y >= 0; }
};

struct Person {
    Point head, hands[2];
};

// One depth image with its labelled people. The first in the list is the one whose skeleton is
// measured.
struct FrameLabels {
    std::string file;
    std::vector<Person> persons;
};

// labels.csv: file,person,head_x,head_y,hand1_x,hand1_y,hand2_x,hand2_y; '#' comments.
bool readLabels(const std::string& path, std::vector<FrameLabels>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // Maps a file name to its place in *out, so that rows of one image are gathered even when they
    // are apart, and images keep the order of their first row.
    std::map<std::string, size_t> index;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        // With commas turned into blanks, >> splits the fields. An empty field therefore vanishes
        // and the row fails for having too few values; an unknown point has to be written as
        // negative numbers.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        std::string file, person;
        Person p;
        if (!(fields >> file >> person >> p.head.x >> p.head.y >> p.hands[0].x >> p.hands[0].y >> p.hands[1].x >>
              p.hands[1].y)) {
            *error = path + ":" + std::to_string(number) + ": expected file,person and six pixel coordinates";
            return false;
        }
        if (!index.count(file)) {
            index[file] = out->size();
            out->push_back({file, {}});
        }
        (*out)[index[file]].persons.push_back(p);
    }
    return true;
}

bool readRaw(const std::string& path, std::vector<uint16_t>* depth, std::string* error) {
    // A file shorter than 614400 bytes (640 x 480 x 2) is refused; bytes beyond that are ignored.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(size_t(kWidth) * kHeight * 2);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        *error = "cannot read " + path + " (640x480 little-endian uint16 expected)";
        return false;
    }
    depth->resize(size_t(kWidth) * kHeight);
    // Builds each value low byte first whatever the host's byte order: the bytes 0x10, 0x27 give
    // 0x2710, 10000.
    for (size_t i = 0; i < depth->size(); ++i) (*depth)[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

bool record(const std::vector<uint16_t>& depth, const std::string& path, std::string* error) {
    scenes::OniRecorder::Options options;  // 640x480, 30 fps, the Kinect's field of view
    options.withImage = false;
    auto recorder = scenes::OniRecorder::open(path, options, error);
    if (!recorder) return false;
    const std::vector<uint16_t> blank(depth.size(), 0);
    // 15 blank and 90 still frames make 105, or 3.5 s at 30 fps.
    for (int i = 0; i < kBlankFrames + kStillFrames; ++i)
        if (!recorder->writeFrame(i < kBlankFrames ? blank.data() : depth.data(), nullptr, error)) return false;
    // A recording counts as written only once closing it has succeeded too.
    return recorder->close(error);
}

// The user most of whose pixels lie around a point (0: none).
uint32_t userAround(const uint16_t* users, Point p) {
    // The window is 31 x 31 pixels, cut at the image border, and background pixels (0) are not
    // counted. The winner is the id with the most pixels inside the window, whatever its size
    // elsewhere. On a tie the lower id stays, since the map is walked in ascending order and only
    // a larger count replaces it.
    std::map<uint32_t, int> counts;
    for (int y = int(p.y) - kLabelRadiusPx; y <= int(p.y) + kLabelRadiusPx; ++y)
        for (int x = int(p.x) - kLabelRadiusPx; x <= int(p.x) + kLabelRadiusPx; ++x)
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && users[y * kWidth + x]) ++counts[users[y * kWidth + x]];
    uint32_t best = 0;
    int most = 0;
    for (const auto& [id, n] : counts)
        if (n > most) best = id, most = n;
    return best;
}

// Per played frame: the user on each labelled person's head, and the users on none.
struct Observed {
    std::vector<uint32_t> personUser;
    int otherUsers = 0;
};

Observed observe(const FramePixels& px, const FrameLabels& labels) {
    Observed o;
    // Without a label map the person list stays empty, which measure() reads as no user on the
    // person.
    if (!px.users) return o;
    std::map<uint32_t, int> pixels;
    for (int i = 0; i < kWidth * kHeight; ++i)
        if (px.users[i]) ++pixels[px.users[i]];
    // The users under known heads and hands of all labelled people. A 0 in here has no effect,
    // because the pixel counts hold no 0.
    std::vector<uint32_t> labelled;
    for (const Person& p : labels.persons) {
        o.personUser.push_back(userAround(px.users, p.head));
        for (const Point& q : {p.head, p.hands[0], p.hands[1]})
            if (q.known()) labelled.push_back(userAround(px.users, q));
    }
    // A user is surplus when it has at least 300 pixels and no labelled point claims it; a hand
    // split off as its own user is therefore not counted if it lies on a labelled hand.
    for (const auto& [id, n] : pixels)
        if (n >= kMinUserPixels && std::find(labelled.begin(), labelled.end(), id) == labelled.end()) ++o.otherUsers;
    return o;
}

float pixelError(const scenes::Camera& camera, const UserSample& u, int joint, Point label) {
    // The joint is a position in space and the label a pixel, so the joint is projected first and
    // the error is a distance in pixels.
    const scenes::Vec3 p = camera.toProjective({u.joints[joint][0], u.joints[joint][1], u.joints[joint][2]});
    return std::hypot(p.x - label.x, p.y - label.y);
}

// Hands are unordered: the assignment of reported hands to labels that fits best.
void handErrors(const scenes::Camera& camera, const UserSample& u, const Person& p, std::vector<float>* errors,
                int* unreported) {
    std::vector<Point> labels;
    for (const Point& h : p.hands)
        if (h.known()) labels.push_back(h);
    const bool left = u.confidence[kLeftHand] >= kReported, right = u.confidence[kRightHand] >= kReported;
    if (labels.size() == 2 && left && right) {
        // Compares the two possible pairings by their summed error: 4 + 6 px against 80 + 90 px
        // keeps the first and stores 4 and 6.
        const float a0 = pixelError(camera, u, kLeftHand, labels[0]), a1 = pixelError(camera, u, kRightHand, labels[1]);
        const float b0 = pixelError(camera, u, kLeftHand, labels[1]), b1 = pixelError(camera, u, kRightHand, labels[0]);
        if (a0 + a1 <= b0 + b1) errors->insert(errors->end(), {a0, a1});
        else errors->insert(errors->end(), {b0, b1});
        return;
    }
    // With fewer than two labels or two reported hands, each label takes the nearest reported
    // hand; with no hand reported, it counts as unreported.
    for (const Point& h : labels) {
        float best = -1;
        for (int joint : {kLeftHand, kRightHand})
            if (u.confidence[joint] >= kReported) {
                const float e = pixelError(camera, u, joint, h);
                if (best < 0 || e < best) best = e;
            }
        if (best >= 0) errors->push_back(best);
        else ++*unreported;
    }
    // Two labels and one reported hand: the loop has measured both labels against that hand, so
    // the missing one is counted here.
    if (labels.size() == 2 && left != right) ++*unreported;
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 3 for
// {1, 2, 3, 4}.
float median(std::vector<float> v) {
    if (v.empty()) return -1;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Needs at least one person in labels. A failure ends up in the score's error and leaves the other
// images unaffected.
RealFrameScore measure(const FrameLabels& labels, const std::string& dataDir) {
    RealFrameScore s;
    s.name = labels.file.substr(0, labels.file.find('.'));
    std::vector<uint16_t> depth;
    // The recording holds the real frame: it lives in the temporary folder only while it plays.
    const std::string recording = temporaryPath("real-" + s.name + ".oni");
    if (!readRaw(dataDir + "/" + labels.file, &depth, &s.error) || !record(depth, recording, &s.error)) {
        // Recording may fail halfway, so a partial file is removed here as well.
        std::remove(recording.c_str());
        return s;
    }
    std::vector<Observed> observed;
    // play() calls the observer once for each frame it records, so observed[f] and run.frames[f]
    // belong together.
    const PlaybackResult run = play(recording, true, [&](const FramePixels& px) {
        observed.push_back(observe(px, labels));
    });
    std::remove(recording.c_str());
    if (!run.error.empty()) {
        s.error = run.error;
        return s;
    }
    const scenes::Camera camera;  // the Kinect's, as recorded
    std::vector<float> head, hands;
    bool every = true;
    for (size_t f = kBlankFrames; f < run.frames.size() && f < observed.size(); ++f) {
        // Frame 45 is the first one judged: 15 blank frames and 30 to settle.
        const bool settled = f >= size_t(kBlankFrames + kSettleFrames);
        const uint32_t id = observed[f].personUser.empty() ? 0 : observed[f].personUser[0];
        const UserSample* u = nullptr;
        // The user on the person's head counts only once it is tracked; a user found but still
        // calibrating leaves u null.
        for (const UserSample& candidate : run.frames[f].users)
            if (candidate.id == id && candidate.tracking) u = &candidate;
        // Kept from the first frame with a skeleton: frame 27 gives (27 - 15) / 30 = 0.4 s.
        if (u && s.skeletonAfterS < 0) s.skeletonAfterS = (f - kBlankFrames) / 30.0;
        if (!settled) continue;
        // Stands before the skeleton test so that surplus users count in frames without a skeleton
        // too.
        s.otherUsers = std::max(s.otherUsers, observed[f].otherUsers);
        if (!u) {
            every = false;
            continue;
        }
        const Person& p = labels.persons[0];
        if (p.head.known() && u->confidence[kHead] >= kReported) head.push_back(pixelError(camera, *u, kHead, p.head));
        handErrors(camera, *u, p, &hands, &s.handsUnreported);
    }
    // every starts out true, so a run that ended before the first judged frame must be ruled out
    // separately.
    s.everyFrameAfter1s = every && run.frames.size() > size_t(kBlankFrames + kSettleFrames);
    s.headPx = median(head);
    s.handsPx = median(hands);
    return s;
}

}  // namespace

RealFramesResult measureRealFrames(const std::string& dataDir) {
    RealFramesResult result;
    std::vector<FrameLabels> labels;
    std::string error;
    if (!readLabels(dataDir + "/labels.csv", &labels, &error)) {
        result.message = "real frames skipped: " + error +
                         " (give the folder with --real-frames <dir> or HP_REAL_FRAMES_DIR)";
        return result;
    }
    for (const FrameLabels& frame : labels)
        if (!frame.persons.empty()) result.frames.push_back(measure(frame, dataDir));
    return result;
}

}  // namespace bench

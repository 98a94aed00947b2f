// Plays every generated scene through OpenNI and our user module, runs the
// program's calibration flow and compares the result with the ground truth.
#include <dirent.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GroundTruth.h"
#include "Playback.h"
#include "Scoring.h"

namespace {

const char* const kJointNames[bench::kJoints] = {
    "head", "neck", "torso", "left_shoulder", "left_elbow", "left_hand", "right_shoulder", "right_elbow",
    "right_hand", "left_hip", "left_knee", "left_foot", "right_hip", "right_knee", "right_foot"};

std::string report;
constexpr int kMaxUsers = 15;

void out(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stdout);
    report += line;
}

float percentile(std::vector<float> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

bool trace = false;

std::vector<std::string> sceneNames(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--trace") trace = true;
        else names.push_back(argv[i]);
    }
    if (!names.empty()) return names;
    if (DIR* dir = opendir(HP_SCENES_DIR)) {
        while (dirent* e = readdir(dir)) {
            const std::string file = e->d_name;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".oni") == 0) names.push_back(file.substr(0, file.size() - 4));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string seconds(const std::vector<double>& values) {
    if (values.empty()) return "-";
    std::string s;
    for (double v : values) {
        char b[32];
        if (v < 0) std::snprintf(b, sizeof b, "%snever", s.empty() ? "" : ",");
        else std::snprintf(b, sizeof b, "%s%.2f", s.empty() ? "" : ",", v);
        s += b;
    }
    return s;
}

const char* verdict(bool ok) { return ok ? "PASS" : "MISS"; }

// --trace: every frame's users (id, tracking, torso or centre of mass, hands with their
// confidence) and persons (torso, hands).
void traceFrames(const std::vector<scenes::TruthFrame>& truth, const bench::PlaybackResult& run) {
    for (const bench::FrameRecord& r : run.frames) {
        std::printf("frame %u:", r.frameId);
        for (const auto& t : truth)
            if (static_cast<uint32_t>(t.frameId) == r.frameId)
                for (const auto& p : t.persons)
                    std::printf(" P%d(%d px, %.0f %.0f %.0f L %.0f %.0f %.0f R %.0f %.0f %.0f)", p.id, p.visiblePixels,
                                p.joints[2].real.x, p.joints[2].real.y, p.joints[2].real.z, p.joints[5].real.x,
                                p.joints[5].real.y, p.joints[5].real.z, p.joints[8].real.x, p.joints[8].real.y,
                                p.joints[8].real.z);
        for (const auto& u : r.users) {
            std::printf(" U%u%s(%.0f %.0f %.0f", u.id, u.tracking ? "t" : "", u.tracking ? u.joints[2][0] : u.com[0],
                        u.tracking ? u.joints[2][1] : u.com[1], u.tracking ? u.joints[2][2] : u.com[2]);
            if (u.tracking)
                for (int j : {5, 8})
                    std::printf(" %c %.0f %.0f %.0f @%.1f", j == 5 ? 'L' : 'R', u.joints[j][0], u.joints[j][1],
                                u.joints[j][2], u.confidence[j]);
            std::printf(")");
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    const std::vector<std::string> names = sceneNames(argc, argv);
    if (names.empty()) {
        std::printf("no scenes in %s (build the scenes_recordings target first)\n", HP_SCENES_DIR);
        return 1;
    }
    std::vector<bench::SceneScore> scores;
    out("%-16s %5s %8s %9s %5s %5s %6s %6s %8s %9s %7s %7s %6s\n", "scene", "users", "tracked", "after(s)", "idsw",
        "false", "hands", "p95", "lost(s)", "module ms", "p95 ms", "core ms", "alloc");
    for (const std::string& name : names) {
        const std::string base = std::string(HP_SCENES_DIR) + "/" + name;
        std::vector<scenes::TruthFrame> truth;
        std::string error;
        if (!scenes::readTruthFile(base + ".truth", &truth, &error)) {
            out("%-16s %s\n", name.c_str(), error.c_str());
            continue;
        }
        const bench::PlaybackResult depthOnly = bench::play(base + ".oni", false);
        const bench::PlaybackResult withUsers = bench::play(base + ".oni", true);
        if (!depthOnly.error.empty() || !withUsers.error.empty()) {
            out("%-16s %s%s\n", name.c_str(), depthOnly.error.c_str(), withUsers.error.c_str());
            continue;
        }
        if (trace) traceFrames(truth, withUsers);
        bench::SceneScore s = bench::score(name, truth, withUsers, depthOnly);
        std::vector<float> hands = s.jointErrors[5];
        hands.insert(hands.end(), s.jointErrors[8].begin(), s.jointErrors[8].end());
        out("%-16s %5d %7.1f%% %9s %5d %5d %6.0f %6.0f %8s %9.2f %7.2f %7.2f %6.1f\n", name.c_str(), s.maxUsers,
            s.visibleFrames ? 100.0 * s.trackedFrames / s.visibleFrames : 100.0, seconds(s.trackedAfterS).c_str(),
            s.idSwitches, s.falseUsers, percentile(hands, 0.5), percentile(hands, 0.95), seconds(s.lostAfterS).c_str(),
            s.moduleMsPerFrame,
            s.moduleMsP95, s.coreMsPerFrame, s.allocationsPerFrame);
        scores.push_back(std::move(s));
    }

    // Overall figures and the targets.
    std::array<std::vector<float>, bench::kJoints> errors;
    std::vector<float> all, headHands;
    int visible = 0, tracked = 0, falseInEmpty = 0, switchesNoCrossing = 0, neverTracked = 0, neverLost = 0;
    double worstAfter = 0, worstLost = 0, worstCostTwo = 0, worstAllocations = 0;
    int overCap = 0;
    for (const auto& s : scores) {
        // More people than users: who gets an id is arbitrary, so such scenes show the
        // cap (above) and stay out of the overall figures.
        if (s.persons > kMaxUsers) {
            ++overCap;
            continue;
        }
        for (int j = 0; j < bench::kJoints; ++j) {
            errors[j].insert(errors[j].end(), s.jointErrors[j].begin(), s.jointErrors[j].end());
            all.insert(all.end(), s.jointErrors[j].begin(), s.jointErrors[j].end());
            if (j == 0 || j == 5 || j == 8) headHands.insert(headHands.end(), s.jointErrors[j].begin(), s.jointErrors[j].end());
        }
        visible += s.visibleFrames;
        tracked += s.trackedFrames;
        if (s.persons == 0) falseInEmpty += s.falseUsers;
        if (s.name.find("cross") == std::string::npos) switchesNoCrossing += s.idSwitches;
        for (double t : s.trackedAfterS) {
            if (t < 0) ++neverTracked;
            else worstAfter = std::max(worstAfter, t);
        }
        for (double t : s.lostAfterS) {
            if (t < 0) ++neverLost;
            else worstLost = std::max(worstLost, t);
        }
        if (s.maxUsers == 2) worstCostTwo = std::max(worstCostTwo, s.moduleMsPerFrame);
        worstAllocations = std::max(worstAllocations, s.allocationsPerFrame);
    }
    out("\n%-16s %8s %8s %8s\n", "joint", "median", "p95", "samples");
    for (int j = 0; j < bench::kJoints; ++j)
        out("%-16s %8.0f %8.0f %8zu\n", kJointNames[j], percentile(errors[j], 0.5), percentile(errors[j], 0.95),
            errors[j].size());
    const double share = visible ? 100.0 * tracked / visible : 100.0;
    const float hhMedian = std::max({percentile(errors[0], 0.5), percentile(errors[5], 0.5), percentile(errors[8], 0.5)});
    const float hhP95 = std::max({percentile(errors[0], 0.95), percentile(errors[5], 0.95), percentile(errors[8], 0.95)});
    const float allMedian = percentile(all, 0.5);
    out("\nTargets over %zu scenes, %d over the %d-user cap left out (a person is visible with head and torso in view\n"
        "and %d+ pixels):\n",
        scores.size() - overCap, overCap, kMaxUsers, 2000);
    out("  tracked within 1 s of appearing:   worst %.2f s, never %d     %s\n", worstAfter, neverTracked,
        verdict(worstAfter <= 1.0 && neverTracked == 0));
    out("  visible frames tracked >= 98%%:     %.1f%%                     %s\n", share, verdict(share >= 98.0));
    out("  head and hands median <= 35 mm:    worst joint %.0f mm          %s\n", hhMedian, verdict(hhMedian <= 35));
    out("  head and hands p95 <= 90 mm:       worst joint %.0f mm          %s\n", hhP95, verdict(hhP95 <= 90));
    out("  all joints median <= 60 mm:        %.0f mm                    %s\n", allMedian, verdict(allMedian <= 60));
    out("  no false user in the empty room:   %d                         %s\n", falseInEmpty, verdict(falseInEmpty == 0));
    out("  no id switch without crossing:     %d                         %s\n", switchesNoCrossing,
        verdict(switchesNoCrossing == 0));
    out("  lost within 1 s of leaving:        worst %.2f s, never %d     %s\n", worstLost, neverLost,
        verdict(worstLost <= 1.0 && neverLost == 0));
    out("  module cost, 2 people <= 3.3 ms:   %.2f ms per frame          %s\n", worstCostTwo, verdict(worstCostTwo <= 3.3));
    out("  allocations per frame once running: %.1f                      %s\n", worstAllocations,
        verdict(worstAllocations < 0.5));
    if (std::FILE* f = std::fopen(HP_RESULTS_FILE, "w")) {
        std::fputs(report.c_str(), f);
        std::fclose(f);
        std::printf("\nwritten to %s\n", HP_RESULTS_FILE);
    }
    return 0;
}

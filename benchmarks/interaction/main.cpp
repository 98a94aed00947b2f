// The interaction mode over its scenes, through OpenNI and our user tracker, on a
// 1920x1080 monitor: false clicks, detected presses, where they land, how late,
// the still pointer's jitter, the lag of a fast move and the reachable corners,
// for the tuning scenes beside the validation scenes (the figures that count).
//   bench_interaction [--setting=value ...] [scene ...]   figures (all scenes by default),
//                                      with the program's interaction settings
//   bench_interaction --trace <scene>  every frame's steering beside the truth (tuning scenes only)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "InteractionReplay.h"
#include "Scoring.h"
#include "Scripts.h"
#include "Trace.h"

namespace {

using interactionbench::SceneScore;
using interactionbench::SceneScript;
using interactionbench::SceneSet;

// Used for both the replay and the scoring, so pixel figures match. printSets writes this size as
// fixed text, which must change with it.
const ScreenRect kMonitor{0, 0, 1920, 1080};

// Takes a copy because it sorts. An even count averages the middle two: 10, 20, 40, 80 gives 30.
// An empty list gives -1, which no real distance, time or share can be.
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

double largest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

void append(std::vector<double>& to, const std::vector<double>& from) { to.insert(to.end(), from.begin(), from.end()); }

// A set's scenes together.
struct SetScore {
    // Samples are pooled, so a set's median runs over all its presses or rests rather than over
    // scene medians. The lag and share fields in here keep their defaults; those figures are one
    // per scene and go to the lists below.
    SceneScore sum;
    std::vector<double> lagsBehindHand, lagsBehindTracker, trackedShares, steeredShares;
    int scenes = 0;

    void add(const SceneScore& s) {
        ++scenes;
        sum.scriptedPresses += s.scriptedPresses;
        sum.detectedPresses += s.detectedPresses;
        sum.falseClicks += s.falseClicks;
        sum.seconds += s.seconds;
        append(sum.latencies, s.latencies);
        append(sum.landings, s.landings);
        append(sum.aims, s.aims);
        append(sum.dragShares, s.dragShares);
        append(sum.jitters, s.jitters);
        trackedShares.push_back(s.trackedShare);
        steeredShares.push_back(s.steeredShare);
        // A negative lag is left out, so the -1 of a scene without a measured sweep does not pull
        // the median down.
        if (s.lagBehindHand >= 0) lagsBehindHand.push_back(s.lagBehindHand);
        if (s.lagBehindTracker >= 0) lagsBehindTracker.push_back(s.lagBehindTracker);
        sum.cornersReached += s.cornersReached;
        sum.cornersScripted += s.cornersScripted;
        // Keeps the scene with the farthest reach, since one zone corner beyond the arm already
        // misses the target.
        sum.cornerReach = std::max(sum.cornerReach, s.cornerReach);
    }
};

void printScene(const SceneScript& script, const SceneScore& s) {
    const std::string corners =
        s.cornersScripted ? std::to_string(s.cornersReached) + "/" + std::to_string(s.cornersScripted) : "-";
    // A figure without samples prints as -1, or as -1000 for the latency, which is scaled to ms.
    std::printf("%-28s %c presses %d/%d  false %d  latency %5.0f ms  landing %5.1f px  aim %5.1f px  "
                "jitter %5.2f px  drag %5.2f  corners %s  tracked %3.0f %%  steered by the hand %3.0f %%\n",
                script.name, script.set == SceneSet::Tuning ? 'T' : 'V', s.detectedPresses, s.scriptedPresses,
                s.falseClicks, 1000 * median(s.latencies), median(s.landings), median(s.aims), median(s.jitters),
                median(s.dragShares), corners.c_str(), 100.0 * s.trackedShare, 100.0 * s.steeredShare);
}

std::string figure(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

void row(const char* name, const std::string& tuning, const std::string& validation, const char* target) {
    std::printf("  %-42s %-16s %-16s %s\n", name, tuning.c_str(), validation.c_str(), target);
}

void printSets(const SetScore& t, const SetScore& v) {
    std::printf("\nTuning: %d scenes, %.0f s; validation: %d scenes, %.0f s; monitor 1920x1080\n", t.scenes,
                t.sum.seconds, v.scenes, v.sum.seconds);
    row("", "tuning", "validation", "target (validation)");
    // Two false clicks in 80 s give 1.5 per minute; a set with no recorded time gives 0 instead of
    // dividing by zero.
    const auto perMinute = [](const SetScore& s) { return s.sum.seconds > 0 ? s.sum.falseClicks * 60.0 / s.sum.seconds : 0.0; };
    row("false clicks per minute", figure("%.2f (%.0f)", perMinute(t), t.sum.falseClicks),
        figure("%.2f (%.0f)", perMinute(v), v.sum.falseClicks), "0");
    const auto detected = [](const SetScore& s) {
        return figure("%.0f of %.0f", s.sum.detectedPresses, s.sum.scriptedPresses);
    };
    row("presses detected", detected(t), detected(v), ">= 98 %");
    // `scale` turns seconds into ms where it is 1000. An empty list then reads -1000.0 / -1000.0.
    const auto medianLargest = [](const std::vector<double>& x, double scale) {
        return figure("%.1f / %.1f", scale * median(x), scale * largest(x));
    };
    row("landing error, median / largest px", medianLargest(t.sum.landings, 1), medianLargest(v.sum.landings, 1),
        "median < 5");
    row("aim error (tracking), med / largest", medianLargest(t.sum.aims, 1), medianLargest(v.sum.aims, 1), "-");
    row("press latency, median / largest ms", medianLargest(t.sum.latencies, 1000),
        medianLargest(v.sum.latencies, 1000), "< 300");
    row("drag length / true drag length", medianLargest(t.sum.dragShares, 1), medianLargest(v.sum.dragShares, 1),
        "about 1");
    row("still-hand jitter, med / worst px RMS", medianLargest(t.sum.jitters, 1), medianLargest(v.sum.jitters, 1),
        "< 1");
    row("fast-move lag behind hand, med/worst ms", medianLargest(t.lagsBehindHand, 1000),
        medianLargest(v.lagsBehindHand, 1000), "< 100");
    row("  behind the unfiltered tracked hand", medianLargest(t.lagsBehindTracker, 1000),
        medianLargest(v.lagsBehindTracker, 1000), "-");
    const auto corners = [](const SetScore& s) { return figure("%.0f of %.0f", s.sum.cornersReached, s.sum.cornersScripted); };
    row("corners reached", corners(t), corners(v), "all");
    // Reads the smallest element directly, so the list must not be empty; the check below ensures
    // that.
    const auto share = [](const std::vector<double>& x) {
        return figure("%.0f / %.0f %%", 100.0 * median(x), 100.0 * *std::min_element(x.begin(), x.end()));
    };
    // SetScore::add fills the tracked and steered lists together, so testing one covers both. When
    // only one set ran, both rows are dropped.
    if (!t.trackedShares.empty() && !v.trackedShares.empty()) {
        row("user tracked, median / least scene", share(t.trackedShares), share(v.trackedShares), "-");
        row("scripted hand steers, median / least", share(t.steeredShares), share(v.steeredShares), "-");
    }
    row("farthest zone corner / arm length", figure("%.2f", t.sum.cornerReach), figure("%.2f", v.sum.cornerReach),
        "< 1");
}

// The pointer refers to the static table and needs no release; null means that no scene has this
// name.
const SceneScript* findScript(const std::string& name) {
    for (const SceneScript& s : interactionbench::sceneScripts())
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Needs exactly one scene after the flag. With any other count, --trace falls through and is
    // handed to the settings parser like other options.
    if (argc == 3 && std::string(argv[1]) == "--trace") {
        const SceneScript* script = findScript(argv[2]);
        // Only names known as validation scenes are refused; an unknown name goes on to
        // printTrace, where the replay has to find its files.
        if (script && script->set == SceneSet::Validation) {
            std::fprintf(stderr, "bench_interaction: %s is a validation scene: it is measured, never traced\n", argv[2]);
            return 2;
        }
        return printTrace(argv[2]);
    }
    std::vector<std::string> only;
    // Rebuilt in the shape of a command line, program name first, with --interact put ahead of the
    // caller's options. The pointers come from argv, which outlives the parse.
    std::vector<const char*> settingArgs{argv[0], "--interact"};
    for (int i = 1; i < argc; ++i) {
        // A prefix test: anything starting with -- is a setting, the rest are scene names, and the
        // two may be mixed in any order.
        if (std::string(argv[i]).rfind("--", 0) == 0) {
            settingArgs.push_back(argv[i]);
        } else {
            only.push_back(argv[i]);
        }
    }
    InteractionSettings settings;
    std::string settingError;
    // Bad options end with 2, as does a refused trace; a failed replay ends with 1.
    if (!parseInteractionArguments(static_cast<int>(settingArgs.size()), settingArgs.data(), settings, settingError)) {
        std::fprintf(stderr, "bench_interaction: %s\n", settingError.c_str());
        return 2;
    }
    SetScore tuning, validation;
    for (const SceneScript& script : interactionbench::sceneScripts()) {
        if (!only.empty() && std::find(only.begin(), only.end(), script.name) == only.end()) continue;
        std::vector<interactiontest::ReplayFrame> frames;
        std::string error;
        // The first scene that fails ends the run, so the set table is not printed from part of
        // the chosen scenes. Lines of earlier scenes are already out.
        if (!interactiontest::replay(interactiontest::scenePath(script.name, ".oni"),
                                     interactiontest::scenePath(script.name, ".truth"), settings, kMonitor, frames,
                                     error)) {
            std::fprintf(stderr, "%s: %s\n", script.name, error.c_str());
            return 1;
        }
        const SceneScore s = interactionbench::scoreScene(script, frames, settings, kMonitor);
        printScene(script, s);
        (script.set == SceneSet::Tuning ? tuning : validation).add(s);
    }
    // With no scene chosen by the given names there is nothing to sum up. One set alone is enough
    // to print the table, with the other column showing its empty values.
    if (tuning.scenes + validation.scenes > 0) printSets(tuning, validation);
    return 0;
}

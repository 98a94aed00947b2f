// The interaction mode over its scenes, through OpenNI and our user tracker, on a
// 1920x1080 monitor: false clicks, detected presses, where they land, how late,
// the still pointer's jitter, the lag of a fast move and the reachable corners.
//   bench_interaction [--setting=value ...] [scene ...]   figures (all scenes by default),
//                                      with the program's interaction settings
//   bench_interaction --trace <scene>  every frame's steering beside the truth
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

const ScreenRect kMonitor{0, 0, 1920, 1080};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

double largest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

void append(std::vector<double>& to, const std::vector<double>& from) { to.insert(to.end(), from.begin(), from.end()); }

void printScene(const char* name, const SceneScore& s) {
    std::printf("%-24s presses %d/%d  false %d  latency %5.0f ms  landing %5.1f px  aim %5.1f px  jitter %5.2f px  "
                "corners %s  reach %.2f\n",
                name, s.detectedPresses, s.scriptedPresses, s.falseClicks, 1000 * median(s.latencies),
                median(s.landings), median(s.aims), median(s.jitters),
                s.cornersReached < 0 ? "-" : (std::to_string(s.cornersReached) + "/4").c_str(), s.cornerReach);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--trace") return printTrace(argv[2]);
    std::vector<std::string> only;
    std::vector<const char*> settingArgs{argv[0], "--interact"};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--", 0) == 0) {
            settingArgs.push_back(argv[i]);
        } else {
            only.push_back(argv[i]);
        }
    }
    InteractionSettings settings;
    std::string settingError;
    if (!parseInteractionArguments(static_cast<int>(settingArgs.size()), settingArgs.data(), settings, settingError)) {
        std::fprintf(stderr, "bench_interaction: %s\n", settingError.c_str());
        return 2;
    }
    SceneScore all;
    all.cornerReach = 0;
    int scenes = 0;
    for (const interactionbench::SceneScript& script : interactionbench::sceneScripts()) {
        if (!only.empty() && std::find(only.begin(), only.end(), script.name) == only.end()) continue;
        std::vector<interactiontest::ReplayFrame> frames;
        std::string error;
        if (!interactiontest::replay(interactiontest::scenePath(script.name, ".oni"),
                                     interactiontest::scenePath(script.name, ".truth"), settings, kMonitor,
                                     frames, error)) {
            std::fprintf(stderr, "%s: %s\n", script.name, error.c_str());
            return 1;
        }
        const SceneScore s = interactionbench::scoreScene(script, frames, kMonitor);
        printScene(script.name, s);
        ++scenes;
        all.scriptedPresses += s.scriptedPresses;
        all.detectedPresses += s.detectedPresses;
        all.falseClicks += s.falseClicks;
        all.seconds += s.seconds;
        append(all.latencies, s.latencies);
        append(all.landings, s.landings);
        append(all.aims, s.aims);
        append(all.dragShares, s.dragShares);
        append(all.jitters, s.jitters);
        if (s.lagBehindHand >= 0) all.lagBehindHand = s.lagBehindHand;
        if (s.lagBehindTracker >= 0) all.lagBehindTracker = s.lagBehindTracker;
        if (s.cornersReached >= 0) all.cornersReached = s.cornersReached;
        all.cornerReach = std::max(all.cornerReach, s.cornerReach);
    }
    if (scenes == 0) return 0;
    std::printf("\nOver %d scenes, %.0f s of recording, monitor 1920x1080 (targets in brackets):\n", scenes, all.seconds);
    std::printf("  false clicks per minute          %6.2f   (0)\n", all.falseClicks * 60.0 / all.seconds);
    std::printf("  presses detected                 %6.1f %% (>= 98 %%), %d of %d\n",
                all.scriptedPresses ? 100.0 * all.detectedPresses / all.scriptedPresses : 0.0, all.detectedPresses,
                all.scriptedPresses);
    std::printf("  landing error, median / largest  %6.1f / %.1f px (< 5): press point to where the pointer rested\n",
                median(all.landings), largest(all.landings));
    std::printf("  aim error, median / largest      %6.1f / %.1f px: press point to where the true hand aimed (tracking)\n",
                median(all.aims), largest(all.aims));
    std::printf("  press latency, median / largest  %6.0f / %.0f ms (< 300): push start to button down\n",
                1000 * median(all.latencies), 1000 * largest(all.latencies));
    std::printf("  drag length / true drag length   %6.2f\n", median(all.dragShares));
    std::printf("  still-hand jitter, median / worst %5.2f / %.2f px RMS (< 1)\n", median(all.jitters),
                largest(all.jitters));
    std::printf("  fast-move lag behind the hand    %6.0f ms (< 100); behind the unfiltered tracked hand %.0f ms\n",
                1000 * all.lagBehindHand, 1000 * all.lagBehindTracker);
    std::printf("  corners reached                  %6d of 4; farthest zone corner / arm length %.2f (< 1)\n",
                all.cornersReached, all.cornerReach);
    return 0;
}

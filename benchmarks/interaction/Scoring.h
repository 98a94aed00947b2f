#pragma once
// Scores one replayed scene against its script.
#include <vector>

#include "InteractionReplay.h"
#include "Scripts.h"

namespace interactionbench {

struct SceneScore {
    int scriptedPresses = 0, detectedPresses = 0, falseClicks = 0;
    double seconds = 0;               // recording length
    std::vector<double> latencies;    // s, push start to button down
    std::vector<double> landings;     // px, press point to where the pointer rested
    std::vector<double> aims;         // px, press point to where the true hand aimed
    std::vector<double> dragShares;   // drag length over the true drag length
    std::vector<double> jitters;      // px RMS per rest
    double lagBehindHand = -1;        // s, the sweep's 90 % point, pointer after the true hand
    double lagBehindTracker = -1;     // s, the same after the unfiltered tracked hand
    int cornersReached = 0, cornersScripted = 0;
    double trackedShare = 0;          // of the frames from the first scripted event on, the user tracked
    double steeredShare = 0;          // of those, the scripted hand steering
    double cornerReach = 0;           // farthest zone corner over arm length (< 1: within reach)
};

SceneScore scoreScene(const SceneScript& script, const std::vector<interactiontest::ReplayFrame>& frames,
                      const InteractionSettings& settings, const ScreenRect& monitor);

}  // namespace interactionbench

#pragma once
// Whole scene files drawn from a seed: room, sensor, furniture and people over the
// ranges the tracker must cope with. The same seed always gives the same text.
#include <cstdint>
#include <string>

namespace scenes {

constexpr double kRandomSceneSeconds = 10;

// The text of a complete scene file (parseScene reads it).
std::string randomSceneText(uint32_t seed, double durationSeconds = kRandomSceneSeconds);

}  // namespace scenes

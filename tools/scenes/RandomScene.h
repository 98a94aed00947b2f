#pragma once
// Whole scene files drawn from a seed: room, sensor, furniture and people over the
// ranges the tracker must cope with. The same seed always gives the same text.
#include <cstdint>
#include <string>

namespace scenes {

constexpr double kRandomSceneSeconds = 10;

// Seeds from here on draw the second series of families (people touching furniture,
// pairs standing still, the near and seated upper body, sofas, leaving and coming back,
// turning round, children beside adults); seeds below it the first series, unchanged.
constexpr uint32_t kSeriesTwoFirstSeed = 3000000000u;

// The text of a complete scene file (parseScene reads it).
std::string randomSceneText(uint32_t seed, double durationSeconds = kRandomSceneSeconds);

}  // namespace scenes

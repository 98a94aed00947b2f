#pragma once
// The two sets the benchmark keeps apart. TUNING: the build's fixed scenes and the
// tuning seeds, the scenes anyone may study while changing the tracker. VALIDATION:
// other seeds, one fresh seed per run and the real Kinect frames, which only ever
// get measured.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Set { Tuning, Validation };
const char* setName(Set set);

struct SceneEntry {
    std::string name;
    std::string family;      // from the scene file
    Set set = Set::Tuning;
    uint32_t seed = 0;       // random scenes only
    std::string sceneFile;   // what it was rendered from
    std::string recording;   // .oni
    std::string truth;       // .truth
    std::string labels;      // label maps (LabelMaps)
};

// Fixed scenes: sceneDir/<name>.scene rendered by the build into recordingDir.
std::vector<SceneEntry> fixedScenes(const std::string& sceneDir, const std::string& recordingDir,
                                    const std::string& cacheDir);
// The random scenes of both sets, freshSeed added to the validation seeds.
std::vector<SceneEntry> randomScenes(uint32_t freshSeed, const std::string& cacheDir);

// A seed from the clock, for the one validation scene nobody has seen before.
uint32_t freshSeedFromClock();
// The fresh seed of that microsecond: of the generator's first series when it is even,
// of the second when odd; never a seed of either set.
uint32_t freshSeedFrom(uint64_t micros);

}  // namespace bench

#include "Sets.h"

#include "RandomScene.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>


namespace bench {
namespace {

// Scenes the tracker may be tuned on, traced and studied. From 3000000000 on, the
// generator's second series: the first seed of chair-beside, still-pair, desk-near and
// near-upper from 3000000000.
constexpr uint32_t kTuningSeeds[] = {101,        202,        303,        404,        505,        606,
                                     707,        808,        3000000000, 3000000002, 3000000006, 3000000012};

// VALIDATION ONLY. No tuning may look at these scenes: do not trace them, render them
// to look at, or change the tracker for their figures. Measure, and report beside the
// tuning figures. Replacing a seed that fails is tuning on it.
// From 3000000000 on, the second series: the first two seeds of each of its ten families
// from 3100000000 (picked by family alone, before any was measured).
constexpr uint32_t kValidationSeeds[] = {
    7919,       10007,      15013,      20011,      25013,      30011,      35023,      40009,
    45007,      50021,      55001,      60013,      65003,      70001,      75011,      80021,
    85009,      90001,      95003,      99991,      104729,     3100000000, 3100000001, 3100000002,
    3100000003, 3100000004, 3100000005, 3100000006, 3100000007, 3100000010, 3100000011, 3100000013,
    3100000014, 3100000016, 3100000019, 3100000023, 3100000033, 3100000034, 3100000038, 3100000040,
    3100000071};

SceneEntry randomEntry(uint32_t seed, Set set, const std::string& cacheDir) {
    SceneEntry e;
    e.name = "random-" + std::to_string(seed);
    e.set = set;
    e.seed = seed;
    const std::string base = cacheDir + "/" + e.name;
    e.sceneFile = base + ".scene";
    e.recording = base + ".oni";
    e.truth = base + ".truth";
    e.labels = base + ".labels";
    return e;
}

}  // namespace

const char* setName(Set set) { return set == Set::Tuning ? "tuning" : "validation"; }

std::vector<SceneEntry> fixedScenes(const std::string& sceneDir, const std::string& recordingDir,
                                    const std::string& cacheDir) {
    std::vector<SceneEntry> entries;
    DIR* dir = opendir(sceneDir.c_str());
    if (!dir) return entries;
    while (dirent* d = readdir(dir)) {
        const std::string file = d->d_name;
        if (file.size() <= 6 || file.compare(file.size() - 6, 6, ".scene") != 0) continue;
        SceneEntry e;
        e.name = file.substr(0, file.size() - 6);
        e.sceneFile = sceneDir + "/" + file;
        e.recording = recordingDir + "/" + e.name + ".oni";
        e.truth = recordingDir + "/" + e.name + ".truth";
        e.labels = cacheDir + "/" + e.name + ".labels";
        entries.push_back(e);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const SceneEntry& a, const SceneEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<SceneEntry> randomScenes(uint32_t freshSeed, const std::string& cacheDir) {
    std::vector<SceneEntry> entries;
    for (uint32_t seed : kTuningSeeds) entries.push_back(randomEntry(seed, Set::Tuning, cacheDir));
    for (uint32_t seed : kValidationSeeds) entries.push_back(randomEntry(seed, Set::Validation, cacheDir));
    entries.push_back(randomEntry(freshSeed, Set::Validation, cacheDir));
    return entries;
}

uint32_t freshSeedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return freshSeedFrom(uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

uint32_t freshSeedFrom(uint64_t micros) {
    uint32_t seed = uint32_t(micros % 1000000007u);
    if (micros % 2) seed += scenes::kSeriesTwoFirstSeed;
    auto known = [](uint32_t s) {
        return s == 0 || std::find(std::begin(kTuningSeeds), std::end(kTuningSeeds), s) != std::end(kTuningSeeds) ||
               std::find(std::begin(kValidationSeeds), std::end(kValidationSeeds), s) != std::end(kValidationSeeds);
    };
    while (known(seed)) ++seed;
    return seed;
}

}  // namespace bench

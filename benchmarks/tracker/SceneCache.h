#pragma once
// Makes the files every scene entry needs, in the cache folder of the build: random
// scene files from their seeds (scenegen --random), their recordings and ground truth
// (scenegen), and every scene's label maps. Only what is missing, or older than the
// generator or the scene file, is made again; the work is spread over the cores.
#include <string>
#include <vector>

#include "Sets.h"

namespace bench {

struct Generator {
    std::string scenegen;   // the scenegen binary
    std::string openniDir;  // its module list (OPEN_NI_INSTALL_PATH)
    double durationS = 8;   // of each random scene
    int jobs = 1;
};

// Entries whose files could not be made are dropped with a message in *problems.
std::vector<SceneEntry> prepareScenes(const std::vector<SceneEntry>& entries, const Generator& generator,
                                      std::vector<std::string>* problems);

}  // namespace bench

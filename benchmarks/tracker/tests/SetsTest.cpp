// The sets' fresh seed: from both series of the generator, never a seed of a set.
#include "RandomScene.h"
#include "Sets.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Sets, FreshSeedsComeFromBothSeriesAndNeverFromASet) {
    std::set<uint32_t> inSets;
    for (const bench::SceneEntry& e : bench::randomScenes(1, "/nowhere"))
        if (e.seed != 1) inSets.insert(e.seed);
    for (uint64_t micros : {0ull, 1ull, 2ull, 101ull, 3000000000ull, 1766300000000001ull, 1766300000000002ull}) {
        const uint32_t seed = bench::freshSeedFrom(micros);
        EXPECT_EQ(seed >= scenes::kSeriesTwoFirstSeed, micros % 2 == 1) << micros;
        EXPECT_EQ(inSets.count(seed), 0u) << micros;
        EXPECT_NE(seed, 0u) << micros;
    }
    // Seeds of the sets are stepped over: 101 (tuning), 3100000001 to 3100000007 (validation).
    EXPECT_EQ(bench::freshSeedFrom(1000000007ull + 101), 102u);
    EXPECT_EQ(bench::freshSeedFrom(100000001ull), 3100000008u);
}

}  // namespace

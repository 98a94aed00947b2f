// The worker pool hands out every index exactly once, whatever the thread count.
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(WorkerPool, CoversEveryIndexOnce) {
    struct Case { int threads, count, chunk; };
    // The last rows are edge cases: 7 indices under a chunk of 8, no indices at all, and a chunk
    // of 0, which must still cover all 33.
    const Case cases[] = {{1, 480, 4}, {3, 480, 4}, {4, 7, 8}, {8, 1000, 1}, {2, 0, 4}, {5, 33, 0}};
    for (const Case& c : cases) {
        scenes::WorkerPool pool(c.threads);
        EXPECT_EQ(pool.threadCount(), c.threads);
        for (int round = 0; round < 3; ++round) {
            // The extra slot catches a range running one past the end, and keeps the vector
            // non-empty when count is 0.
            std::vector<std::atomic<int>> hits(size_t(c.count) + 1);
            auto work = [&](int begin, int end) {
                for (int i = begin; i < end; ++i) ++hits[size_t(i)];
            };
            pool.run(c.count, c.chunk, work);
            for (int i = 0; i < c.count; ++i) ASSERT_EQ(hits[size_t(i)].load(), 1) << c.threads << " threads, index " << i;
            EXPECT_EQ(hits[size_t(c.count)].load(), 0);
        }
    }
}

}  // namespace

#include "AllocationCounter.h"
#include "trace_app.h"

#include <gtest/gtest.h>


namespace {

constexpr int firstCountedFrame = 5;
constexpr int lastCountedFrame = 45;

// An application that allocates nothing itself; frames firstCountedFrame up to
// lastCountedFrame are counted, whole idle and display passes each.
class QuietApp : public ofBaseApp {
public:
    void update() override {
        const int frame = window->getFrameNum();
        if (frame == firstCountedFrame) {
            countedFrom = hp::allocationCount();
            // Start-up allocates (the application itself, to begin with).
            printf("counting allocations %d\n", countedFrom > 0 ? 1 : 0);
        } else if (frame == lastCountedFrame) {
            printf("allocations in %d frames: %ld\n", lastCountedFrame - firstCountedFrame, hp::allocationCount() - countedFrom);
            pressEscape();
        }
    }

private:
    long countedFrom = 0;
};

int runQuietFrames() {
    setUpMainWindow(320, 240);
    ofRunApp(new QuietApp);
    return 99;
}

TEST(FrameAllocations, IdleAndDisplayPassesAllocateNothing) {
    const hp::ChildResult run = runProgram(runQuietFrames);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    EXPECT_EQ(linesStartingWith(run.out, {"counting allocations ", "allocations in "}),
              (std::vector<std::string>{"counting allocations 1", "allocations in 40 frames: 0"}))
        << run.out;
}

} // namespace

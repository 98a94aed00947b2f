/*
 * Runs small bodies through hp::runInChild and compares the result it returns with what each body
 * should produce: exit status or signal, timeout flag, and the text captured from both output
 * streams. A table covers the ways a single child can end. A separate test covers a grandchild
 * that still holds the output when the child is gone.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// One row: a body, its time limit and the whole result expected. A child ended by a signal has
// exitStatus -1; one that exited has signal 0.
struct ChildCase {
    const char* what;
    std::function<int()> body;
    int timeoutSeconds;
    bool exited;
    int exitStatus;
    int signal;
    bool timedOut;
    const char* out;
    const char* err;
};

void sayGoodbye() {
    puts("atexit hook");
}

TEST(ChildProcess, ReportsHowTheChildEndedAndWhatItWrote) {
    const ChildCase cases[] = {
        {"returns a status",
         [] {
             printf("to out\n");
             fprintf(stderr, "to err\n");
             return 3;
         },
         10, true, 3, 0, false, "to out\n", "to err\n"},
        {"ends through exit, so atexit hooks run",
         [] {
             atexit(sayGoodbye);
             puts("body");
             return 0;
         },
         10, true, 0, 0, false, "body\natexit hook\n", ""},
        {"dies of a signal after a line",
         [] {
             puts("before");
             // SIGKILL leaves no chance to flush at exit, so the line arrives only if stdout has
             // already passed it on at the newline.
             raise(SIGKILL);
             return 0;
         },
         10, false, -1, SIGKILL, false, "before\n", ""},
        {"runs past its time",
         [] {
             puts("started");
             sleep(30);
             return 0;
         },
         1, false, -1, SIGKILL, true, "started\n", ""},
        {"closes its output and runs past its time",
         [] {
             puts("closing");
             fflush(stdout);
             // The reader meets end of file here while the child lives on, so the limit of 1
             // second has to work without any output to wait for.
             close(STDOUT_FILENO);
             close(STDERR_FILENO);
             sleep(30);
             return 0;
         },
         1, false, -1, SIGKILL, true, "closing\n", ""},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.what);
        const hp::ChildResult result = hp::runInChild(c.body, c.timeoutSeconds);
        EXPECT_EQ(result.exited, c.exited) << hp::describe(result);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << hp::describe(result);
        EXPECT_EQ(result.signal, c.signal) << hp::describe(result);
        EXPECT_EQ(result.timedOut, c.timedOut) << hp::describe(result);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// A process the child starts (an X server, say) inherits its output: the child's
// end is what counts, not the last writer's.
TEST(ChildProcess, EndsWithTheChildWhileAProcessItStartedHoldsItsOutput) {
    const hp::ChildResult result = hp::runInChild([] {
        const pid_t holder = fork();
        if (holder == 0) {
            sleep(30);
            // Leaves without running exit hooks or flushing stdio buffers copied by the fork.
            _exit(0);
        }
        // The limit of 20 seconds is shorter than the holder's sleep of 30, so waiting for the
        // last writer would show up as a timeout.
        printf("holder %d\n", static_cast<int>(holder));
        return 5;
    }, 20);
    int holder = 0;
    // Must stop the test on failure: with holder still 0, the kill below would hit the test's own
    // process group.
    ASSERT_EQ(sscanf(result.out.c_str(), "holder %d", &holder), 1) << hp::describe(result);
    kill(holder, SIGKILL);
    EXPECT_TRUE(result.exited) << hp::describe(result);
    EXPECT_EQ(result.exitStatus, 5) << hp::describe(result);
    EXPECT_FALSE(result.timedOut) << hp::describe(result);
}

} // namespace

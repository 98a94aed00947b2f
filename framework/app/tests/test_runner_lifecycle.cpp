/*
 * Drives the application runner from window set-up to process exit in child processes and judges
 * it by what the child prints. A typical script function sets up a window, gives ofRunApp a
 * TraceApp whose callback acts at a chosen frame, and returns 99 afterwards, so an exit status of
 * 0 shows that the process ended inside ofRunApp. The matching test passes the script to
 * runProgram, then checks how the child ended and the order of its traced lines. Because a script
 * has its own process, it can raise signals, fill the window globals or exit without disturbing
 * other tests.
 */
#include "trace_app.h"

#include "XInput.h"
#include "ofSoundPlayer.h"
#include "ofSoundStream.h"
#include "ofUtils.h"

#include <GL/freeglut.h>
#include <RtAudio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

Lines appAndEventLines(const hp::ChildResult& run) {
    return linesStartingWith(run.out, {"app ", "event "});
}

// Start-up, three frames, then escape in the main window. The process waits
// before ofRunApp so that a counter not reset at start-up would show.
int runThreeFramesThenEscape() {
    setUpMainWindow(400, 300);
    traceCoreEvents();
    usleep(1200 * 1000);

    // The callback runs before the pass prints its own "app update". Escape at frame 3 therefore
    // comes after the full passes 0, 1 and 2, and ends the process before a fourth update is
    // traced.
    auto* app = new TraceApp([](int frame) {
        if (frame == 3) {
            pressEscape();
        }
    });
    app->setupHook = [] {
        printf("elapsed at setup %d\n", ofGetElapsedTimeMillis());
        printf("width at setup %d\n", ofGetWidth());
        char cwd[1024];
        printf("working directory at setup %s\n", getcwd(cwd, sizeof(cwd)));
        printf("data root at setup %s\n", ofToDataPath("").c_str());
        // Pretend the sound system is open and open an audio stream object:
        // the exit hook must release both before the application's exit.
        bFmodInitialized = true;
        audio = new RtAudio();
    };
    // Both values were set in the setup hook, so a 0 printed here means the runner released that
    // resource before it called the application's exit.
    app->exitHook = [] {
        printf("sound still open at exit %d\n", bFmodInitialized ? 1 : 0);
        printf("audio stream still open at exit %d\n", audio != nullptr ? 1 : 0);
    };
    ofRunApp(app);
    return 99;
}

// One run serves the tests that read it.
const hp::ChildResult& threeFramesRun() {
    // A function-local static is initialised at the first call, so whichever test asks first pays
    // for the child's 1.2 s wait and the later ones read the same result.
    static const hp::ChildResult run = runProgram(runThreeFramesThenEscape);
    return run;
}

TEST(RunnerLifecycle, FirstCallsRunInOrderAndEventsFollowTheApplication) {
    const hp::ChildResult& run = threeFramesRun();
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);

    const Lines lines = appAndEventLines(run);
    // Six lines cover the fixed indexes 0 to 3 below and the step back of five from the end.
    ASSERT_GE(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "app setup");
    EXPECT_EQ(lines[1], "event setup");
    EXPECT_EQ(lines[2], "app update");
    EXPECT_EQ(lines[3], "event update");
    size_t firstDraw = 0;
    // The first draw has no fixed index, because other traced lines, such as a reshape, may come
    // between the first update and it. The scan also catches a draw event that runs ahead of the
    // application's draw.
    while (firstDraw < lines.size() && lines[firstDraw] != "app draw") {
        EXPECT_TRUE(lines[firstDraw] != "event draw") << "a draw event before the first draw";
        firstDraw++;
    }
    ASSERT_LT(firstDraw, lines.size()) << run.out;

    // Each frame callback and its event, the application first.
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        for (const char* moment : {"setup", "update", "draw"}) {
            if (lines[i] == std::string("app ") + moment) {
                EXPECT_EQ(lines[i + 1], std::string("event ") + moment) << "after line " << i << "\n" << run.out;
            }
        }
    }
    EXPECT_EQ(run.out.find("[main window not bound]"), std::string::npos) << run.out;

    // 27 is the character code of escape. No update or draw stands between the key and the exit,
    // so the key ends the run from within the pass, and the application is deleted after both the
    // exit call and the exit event.
    const Lines ending(lines.end() - 5, lines.end());
    EXPECT_EQ(ending, (Lines{"app keyPressed 27", "event keyPressed 27", "app exit", "event exit", "app destroyed"}))
        << run.out;
    EXPECT_NE(run.out.find("sound still open at exit 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("audio stream still open at exit 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("width at setup 400"), std::string::npos) << run.out;
}

std::string executableFolder() {
    // readlink writes no terminating zero, so the text is built from the returned length. A failed
    // call gives an empty string, and for "/a/b/tests" the cut at the last slash leaves "/a/b".
    char path[1024] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/'));
}

// The expected folder is read in the test process and compared with what the child printed, which
// works because both run the same executable. The data root is compared as text: its "/../../../"
// stays unresolved.
TEST(RunnerLifecycle, StartUpMovesIntoTheExecutablesFolderAndRootsDataThreeLevelsUp) {
    const hp::ChildResult& run = threeFramesRun();
    ASSERT_TRUE(run.exited) << hp::describe(run);
    const std::string folder = executableFolder();
    EXPECT_NE(run.out.find("working directory at setup " + folder + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("data root at setup " + folder + "/../../../data/\n"), std::string::npos) << run.out;
}

TEST(RunnerLifecycle, ElapsedTimeCountsFromStartUp) {
    const hp::ChildResult& run = threeFramesRun();
    ASSERT_TRUE(run.exited) << hp::describe(run);
    // Stays at -1 if the child printed no such line, which the check for at least 0 then reports.
    int elapsed = -1;
    for (const std::string& line : linesStartingWith(run.out, {"elapsed at setup "})) {
        // The prefix has 17 characters, so "elapsed at setup 42" leaves "42".
        elapsed = std::stoi(line.substr(17));
    }
    ASSERT_GE(elapsed, 0) << run.out;
    EXPECT_LT(elapsed, 1000) << "the counter still includes the 1.2 s before ofRunApp";
}

// With no TraceApp to carry a frame callback, a listener on the update event counts the passes and
// presses escape at the third.
int runWithoutApplication() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    static int updates = 0;
    struct Script {
        void onUpdate(const void*, ofEventArgs&) {
            if (++updates == 3) {
                pressEscape();
            }
        }
    };
    // The delegate keeps a pointer to this object, so it has to outlive the function's own scope
    // for as long as events are sent.
    static Script script;
    ofEvents.update += Poco::delegate(&script, &Script::onUpdate);
    ofRunApp(nullptr);
    return 99;
}

TEST(RunnerLifecycle, NullApplicationRunsOnCoreEventsAlone) {
    const hp::ChildResult run = runProgram(runWithoutApplication);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0);
    const Lines lines = appAndEventLines(run);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines.front(), "event setup");
    // Updates 1 and 2 are each followed by a draw. Escape during update 3 ends the process before
    // that pass draws, hence exactly two.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "event draw"), 2) << run.out;
    const Lines ending(lines.end() - 2, lines.end());
    EXPECT_EQ(ending, (Lines{"event keyPressed 27", "event exit"})) << run.out;
}

// The child exited with status 0, its last lines the app's exit, the exit event and the app destroyed.
void expectEndedThroughTheExitSequence(const hp::ChildResult& run) {
    // A failed ASSERT leaves this helper but not the calling test, so callers use it as their last
    // step.
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    const Lines lines = appAndEventLines(run);
    ASSERT_GE(lines.size(), 3u) << run.out;
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"app exit", "event exit", "app destroyed"})) << run.out;
}

int closeTheWindow() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    ofRunApp(new TraceApp([](int frame) {
        // The test looks at the last three lines alone, so it does not matter how many more frames
        // run before the close request is handled.
        if (frame == 3) {
            hp::requestClose();
        }
    }));
    return 99;
}

TEST(RunnerLifecycle, ClosingTheWindowRunsTheExitSequence) {
    const hp::ChildResult run = runProgram(closeTheWindow);
    expectEndedThroughTheExitSequence(run);
}

int stopBySignal(int signals) {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    // Carries the argument into the frame callback, which captures nothing.
    static int count;
    count = signals;
    ofRunApp(new TraceApp([](int frame) {
        if (frame == 3) {
            for (int i = 0; i < count; i++) {
                // raise returns after the signal has been handled, so "signalled" is printed only
                // if the process survives. The second signal differs from the first so that the
                // test can tell which of them ended the child.
                raise(i == 0 ? SIGTERM : SIGINT);
            }
            puts("signalled");
        }
    }));
    return 99;
}

TEST(RunnerLifecycle, StopSignalEndsThroughTheExitSequenceAtTheNextIdlePass) {
    const hp::ChildResult run = runProgram([] { return stopBySignal(1); });
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    // Keeping the marker among the traced lines shows what ran after the signal. The tail is
    // compared in full, so one more frame would fail the test.
    const Lines lines = linesStartingWith(run.out, {"app ", "event ", "signalled"});
    const auto signalled = std::find(lines.begin(), lines.end(), "signalled");
    ASSERT_NE(signalled, lines.end()) << run.out;
    // The frame under way finishes: its update event and draw still run.
    EXPECT_EQ(Lines(signalled + 1, lines.end()), (Lines{"app update", "event update", "app draw", "event draw",
                                                         "app exit", "event exit", "app destroyed"}))
        << run.out;
}

// The window is on the screen once ofSetupOpenGL returns: a stop signal from
// then on (someone closing a program that still starts) takes the exit sequence.
int stopBeforeRunning() {
    setUpMainWindow(320, 240);
    traceCoreEvents();
    raise(SIGTERM);
    // The callback does nothing, so the signal raised before this call is the one thing in the
    // script that can end the run. The application was not yet known to the runner then, but still
    // gets its exit and is deleted.
    ofRunApp(new TraceApp([](int) {}));
    return 99;
}

TEST(RunnerLifecycle, StopSignalWhileStartingEndsThroughTheExitSequence) {
    const hp::ChildResult run = runProgram(stopBeforeRunning);
    expectEndedThroughTheExitSequence(run);
}

TEST(RunnerLifecycle, SecondStopSignalEndsTheProcessAtOnce) {
    const hp::ChildResult run = runProgram([] { return stopBySignal(2); });
    // Here the signal itself kills the child, so there is no exit status to read. With one signal
    // the same script exits with 0 after the full sequence; with two, the SIGINT cuts it off
    // before the application's exit.
    EXPECT_FALSE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.signal, SIGINT) << hp::describe(run);
    EXPECT_EQ(run.out.find("app exit"), std::string::npos) << run.out;
}

// Made at first use, after the runner registered its exit hook, as a connection
// opened at the first pointer move is: the C library destroys such an object
// before it calls hooks registered earlier.
// Its life in a flag outside it (a store into a dying object may be optimised away).
bool madeAtFirstUseAlive = false;

// Mirrors its own life in the flag, which is a plain bool without a destructor and so can still be
// read after the object is gone.
struct MadeAtFirstUse {
    MadeAtFirstUse() { madeAtFirstUseAlive = true; }
    ~MadeAtFirstUse() { madeAtFirstUseAlive = false; }
};

void makeAtFirstUse() { static MadeAtFirstUse instance; }

enum class ExitPath { Escape, WindowClosed, Terminated, HungUp };

// Does not call traceCoreEvents, so the test expects "app exit" directly followed by "app
// destroyed", with no event line between them.
int endBy(ExitPath path) {
    setUpMainWindow(320, 240);
    static ExitPath how;
    how = path;
    auto* app = new TraceApp([](int frame) {
        // Acting in one frame alone asks for the end once, even if further frames pass before the
        // close request or the signal takes effect.
        if (frame != 3) return;
        if (how == ExitPath::Escape) pressEscape();
        if (how == ExitPath::WindowClosed) hp::requestClose();
        if (how == ExitPath::Terminated) raise(SIGTERM);
        if (how == ExitPath::HungUp) raise(SIGHUP);
    });
    // Creating the object in the setup hook places its construction inside ofRunApp, so its
    // destructor is registered late and runs early in the C library's teardown.
    app->setupHook = [] { makeAtFirstUse(); };
    app->exitHook = [] { printf("made at first use alive at exit %d\n", madeAtFirstUseAlive ? 1 : 0); };
    ofRunApp(app);
    return 99;
}

struct ExitCase {
    const char* name;
    ExitPath path;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitSequence : public ::testing::TestWithParam<ExitCase> {};

// Every way the program ends runs the exit sequence before the C library's teardown.
TEST_P(ExitSequence, RunsWhileObjectsMadeAtFirstUseAreAlive) {
    // GetParam is a static function, so the lambda reads the current case without capturing the
    // test object.
    const hp::ChildResult run = runProgram([] { return endBy(GetParam().path); });
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    EXPECT_NE(run.out.find("made at first use alive at exit 1\n"), std::string::npos) << run.out;
    const Lines lines = appAndEventLines(run);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"app exit", "app destroyed"})) << run.out;
}

// The case name becomes part of the test name, where GoogleTest accepts letters, digits and
// underscores, hence "window_closed" rather than words with a blank.
INSTANTIATE_TEST_SUITE_P(Paths, ExitSequence,
                         ::testing::Values(ExitCase{"escape", ExitPath::Escape},
                                           ExitCase{"window_closed", ExitPath::WindowClosed},
                                           ExitCase{"terminated", ExitPath::Terminated},
                                           ExitCase{"hung_up", ExitPath::HungUp}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

int registerFourWindows() {
    // Static, so the objects still exist for as long as the registered pointers to them are in
    // use.
    static ofAppGlutWindow windowObjects[4];
    for (int i = 0; i < 3; i++) {
        setUpWindowAt(windowObjects[i], 0, 0, 200, 100);
    }
    setUpWindowAt(windowObjects[3], 0, 0, 200, 100);
    printf("count %d\n", windowCount);
    printf("bound is third %d\n", window == &windowObjects[2] ? 1 : 0);
    printf("fourth id %d\n", windowObjects[3].windowId);
    // GLUT numbers its windows 1, 2, 3, ...: the next one shows how many exist.
    printf("next GLUT window %d\n", glutCreateWindow(""));
    return 0;
}

TEST(RunnerLifecycle, FourthWindowIsIgnored) {
    const hp::ChildResult run = runProgram(registerFourWindows);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 0) << hp::describe(run);
    // Three windows take the GLUT numbers 1 to 3. The refused fourth keeps id 0, which GLUT gives
    // to no window, and leaves number 4 free; a 5 would mean that a window had been created for
    // it.
    EXPECT_EQ(linesOf(run.out), (Lines{"count 3", "bound is third 1", "fourth id 0", "next GLUT window 4"}));
}

int registerRefusedWindows() {
    static ofAppBaseWindow notGlut;
    ofSetupOpenGL(&notGlut, 200, 100, OF_WINDOW);
    ofSetupOpenGL(nullptr, 200, 100, OF_WINDOW);
    printf("count %d bound %d\n", windowCount, window != nullptr ? 1 : 0);
    static ofAppGlutWindow mainWindow, second;
    ofSetupOpenGL(&mainWindow, 200, 100, OF_WINDOW);
    ofSetupOpenGL(&second, 200, 100, OF_WINDOW);
    const int mainId = mainWindow.windowId;
    // Repeats the set-up of a registered window with another size. Accepting it could create a
    // third window, change the stored id or move the binding back from the second window, and the
    // lines printed next would show each of these.
    ofSetupOpenGL(&mainWindow, 300, 200, OF_WINDOW);
    printf("count %d bound is second %d main id kept %d\n", windowCount, window == &second ? 1 : 0,
           mainWindow.windowId == mainId ? 1 : 0);
    // GLUT numbers its windows 1, 2, 3, ...: the next one shows how many exist.
    printf("next GLUT window %d\n", glutCreateWindow(""));
    return 0;
}

TEST(RunnerLifecycle, OnlyGlutWindowsNotSetUpBeforeAreRegistered) {
    const hp::ChildResult run = runProgram(registerRefusedWindows);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    // The full output is compared, so the order counts too: two refusals leave the count at 0, two
    // accepted windows raise it to 2, and the repeated call changes nothing.
    EXPECT_EQ(linesOf(run.out), (Lines{"OF_ERROR: ofSetupOpenGL: only an ofAppGlutWindow can be set up; window ignored",
                                       "OF_ERROR: ofSetupOpenGL: only an ofAppGlutWindow can be set up; window ignored",
                                       "count 0 bound 0",
                                       "OF_ERROR: ofSetupOpenGL: this window is set up already; call ignored",
                                       "count 2 bound is second 1 main id kept 1", "next GLUT window 3"}));
}

int setUpWithoutDisplay() {
    // Has to come before the set-up, which is where the display is opened.
    unsetenv("DISPLAY");
    static ofAppGlutWindow mainWindow;
    ofSetupOpenGL(&mainWindow, 320, 240, OF_WINDOW);
    puts("still running");
    return 0;
}

TEST(RunnerLifecycle, MissingDisplayEndsWithAClearMessage) {
    const hp::ChildResult run = runProgram(setUpWithoutDisplay);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 1);
    // The whole output must equal this message, so "still running" after it would fail the test.
    EXPECT_EQ(run.out,
              "OF_FATAL_ERROR: cannot open the X display \"\": the program needs a running X server (set DISPLAY)\n");
}

int runWithoutWindow() {
    auto* app = new TraceApp([](int) {});
    ofRunApp(app);
    return 99;
}

TEST(RunnerLifecycle, RunningWithoutAWindowEndsCleanly) {
    const hp::ChildResult run = runProgram(runWithoutWindow);
    ASSERT_TRUE(run.exited) << hp::describe(run);
    EXPECT_EQ(run.exitStatus, 1);
    // There is no "app setup" line: the application is ended and deleted without having been
    // started, and the status is 1 rather than 0.
    EXPECT_EQ(linesOf(run.out),
              (Lines{"OF_FATAL_ERROR: ofRunApp: no window was set up; call ofSetupOpenGL first", "app exit",
                     "app destroyed"}));
}

} // namespace

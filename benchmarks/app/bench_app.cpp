// CPU cost of the hand pointer over a recording, per sensor frame (the main
// loop makes one pass, and one buffer swap, per depth frame), as a share of the
// 33 ms frame budget of a 30 fps sensor, measured side by side in one run:
//   sensor only    context update with depth and image nodes (playback, decoding)
//   with tracking  the same update with the user generator tracking people, so
//                  the tracking module runs too; the difference is the module
//   update, draw   the application's own update (all of it) and draw, with
//                  the heap allocations of each per pass
// and, playing at the recording's own pace, the buffer swaps per second beside
// the depth stream's frames per second, and the depth frames the playback
// skipped (never drawn) because a pass took too long.
//
// Usage: bench_app [recording.oni] [seconds of real-time playback]
// Needs an X display (the system pointer on it moves as the hand steers); the
// module list of the build is used unless OPEN_NI_INSTALL_PATH is set.
#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "testApp.h"
#include "AllocationCounter.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 30.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> samples;
    std::vector<long> allocated;  // heap allocations of each pass
    void add(double ms) { samples.push_back(ms); }
    long medianAllocations() const {
        if (allocated.empty()) return 0;
        std::vector<long> sorted = allocated;
        const auto middle = sorted.begin() + static_cast<long>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return *middle;
    }
    // Passes that allocated more than the median: first uses of textures, glyphs
    // and GL states (the software GL driver compiles each new state on the heap).
    size_t passesAboveMedian() const {
        const long median = medianAllocations();
        return static_cast<size_t>(std::count_if(allocated.begin(), allocated.end(), [&](long n) { return n > median; }));
    }
    double mean() const {
        double sum = 0;
        for (double s : samples) sum += s;
        return samples.empty() ? 0 : sum / samples.size();
    }
    double percentile(double p) const {
        if (samples.empty()) return 0;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
    }
};

void print(const char* name, const Figures& f) {
    std::printf("%-34s mean %7.3f ms  p95 %7.3f ms  %5.1f%% of the frame budget  (%zu frames)\n", name, f.mean(),
                f.percentile(0.95), 100.0 * f.mean() / kFrameBudgetMs, f.samples.size());
}

void printAllocations(const char* name, const Figures& f) {
    std::printf("%-34s heap allocations per pass: median %ld, more in %zu of %zu passes\n", name,
                f.medianAllocations(), f.passesAboveMedian(), f.allocated.size());
}

std::string writeConfig(const std::string& oni, const char* speed) {
    const std::string path = "/tmp/hp_bench_app_" + std::string(speed) + ".xml";
    std::ofstream(path) << "<OpenNI><ProductionNodes><Recording file=\"" << oni << "\" playbackSpeed=\"" << speed
                        << "\" repeat=\"false\"/></ProductionNodes></OpenNI>\n";
    return path;
}

// The application's set-up on a given configuration instead of the data folder's.
void setupApp(testApp& app, const std::string& config) {
    app.context.setupUsingXMLFile(config);
    app.depth.setup(&app.context);
    app.image.setup(&app.context);
    app.user.setup(&app.context, &app.depth);
    app.handPointerMode = true;
}

void beginFrame() {
    glViewport(0, 0, 1024, 768);
    glClearColor(0.4f, 0.4f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 768, 0, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Frames of the recorded depth stream; the playback ends after the last.
XnUInt32 recordedFrames(testApp& app) {
    xn::Player player;
    XnUInt32 frames = 0;
    if (app.context.getXnContext().FindExistingNode(XN_NODE_TYPE_PLAYER, player) == XN_STATUS_OK)
        player.GetNumFrames(app.depth.getXnDepthGenerator().GetName(), frames);
    return frames;
}

// True while the depth stream has frames to come.
bool playing(testApp& app, XnUInt32 frames) { return app.depth.getXnDepthGenerator().GetFrameID() < frames; }

// The context's update alone: sensor playback and decoding, plus the tracking
// module when the user generator is set up and tracks people. The slots are
// refreshed as the application does, timed apart.
void measureContext(const std::string& oni, bool withTracker, Figures& context, Figures& slots) {
    testApp app;
    app.context.setupUsingXMLFile(writeConfig(oni, "0"));
    app.depth.setup(&app.context);
    app.image.setup(&app.context);
    if (withTracker) app.user.setup(&app.context, &app.depth);
    const XnUInt32 frames = recordedFrames(app);
    while (playing(app, frames)) {
        auto start = Clock::now();
        app.context.update();
        context.add(msSince(start));
        start = Clock::now();
        app.user.update();
        slots.add(msSince(start));
    }
}

int trackedNow(testApp& app) {
    int tracked = 0;
    for (int i = 0; i < app.user.getNumTrackedUsers(); ++i) tracked += app.user.getTrackedUser(i)->isTracked;
    return tracked;
}

void measureApp(const std::string& oni, Figures& update, Figures& draw, int& mostTracked) {
    testApp app;
    setupApp(app, writeConfig(oni, "0"));
    const XnUInt32 frames = recordedFrames(app);
    mostTracked = 0;
    for (Figures* f : {&update, &draw}) {
        f->samples.reserve(4 * frames);
        f->allocated.reserve(4 * frames);
    }
    while (playing(app, frames)) {
        long before = hp::allocationCount();
        auto start = Clock::now();
        app.update();
        update.add(msSince(start));
        update.allocated.push_back(hp::allocationCount() - before);
        beginFrame();
        before = hp::allocationCount();
        start = Clock::now();
        app.draw();
        glFinish();
        draw.add(msSince(start));
        draw.allocated.push_back(hp::allocationCount() - before);
        glutSwapBuffers();
        mostTracked = std::max(mostTracked, trackedNow(app));
    }
}

// At the recording's own pace: every depth frame the sensor delivers should
// reach the screen; a jump of the frame id between two passes means the
// playback skipped the frames in between.
void measureRealTime(const std::string& oni, double seconds) {
    testApp app;
    setupApp(app, writeConfig(oni, "1"));
    XnUInt32 lastDrawn = app.depth.getXnDepthGenerator().GetFrameID();
    const XnUInt32 firstFrame = lastDrawn;
    int swaps = 0, skipped = 0, mostTracked = 0;
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000.0) {
        app.update();
        beginFrame();
        app.draw();
        glutSwapBuffers();
        ++swaps;
        const XnUInt32 now = app.depth.getXnDepthGenerator().GetFrameID();
        if (now > lastDrawn + 1 && lastDrawn != 0) skipped += static_cast<int>(now - lastDrawn - 1);
        lastDrawn = now;
        mostTracked = std::max(mostTracked, trackedNow(app));
    }
    const double elapsed = msSince(start) / 1000.0;
    const XnUInt32 sensorFrames = lastDrawn - firstFrame;
    std::printf("real-time playback, %.1f s: %.1f buffer swaps per second beside %.1f depth frames per second "
                "(%d swaps, %u frames), %d depth frames skipped by the playback (never drawn), up to %d users tracked\n",
                elapsed, swaps / elapsed, sensorFrames / elapsed, swaps, sensorFrames, skipped, mostTracked);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string oni = argc > 1 ? argv[1] : HP_DEMO_RECORDING;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    if (!std::ifstream(oni) || seconds <= 0) {
        std::fprintf(stderr, "usage: bench_app [recording.oni] [seconds > 0]; no recording at \"%s\"\n", oni.c_str());
        return 2;
    }

    // The program's window through the framework, so that the screen size is
    // known and every pass moves the system pointer as the program does.
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofSetupGraphicDefaults();

    std::printf("recording: %s\n", oni.c_str());
    Figures sensorOnly, noSlots, withTracker, slots, update, draw;
    measureContext(oni, false, sensorOnly, noSlots);
    measureContext(oni, true, withTracker, slots);
    int mostTracked = 0;
    measureApp(oni, update, draw, mostTracked);

    std::printf("\nper sensor frame, reading the recording as fast as it goes (up to %d users tracked):\n",
                mostTracked);
    print("context update, sensor only", sensorOnly);
    print("context update, with tracking", withTracker);
    std::printf("%-34s mean %7.3f ms                %5.1f%% of the frame budget\n", "tracking module (difference)",
                withTracker.mean() - sensorOnly.mean(),
                100.0 * (withTracker.mean() - sensorOnly.mean()) / kFrameBudgetMs);
    print("user generator update", slots);
    print("testApp::update (all of it)", update);
    print("testApp::draw", draw);
    printAllocations("testApp::update", update);
    printAllocations("testApp::draw", draw);
    std::printf("\n");
    measureRealTime(oni, seconds);
    return 0;
}

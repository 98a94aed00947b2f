// Per-frame CPU cost of the hand pointer over a recording, as a share of the
// 33 ms frame budget of a 30 fps sensor, measured side by side in one run:
//   sensor only   context update with depth and image nodes (playback, decoding)
//   with tracker  the same update with the user node, so the tracking module runs too
//   update, draw  the application's own update (tracker included) and draw
// and, playing at the recording's own pace, how many sensor frames get rendered.
//
// Usage: bench_app [recording.oni] [seconds of real-time playback]
// Needs an X display; the module list of the build is used unless
// OPEN_NI_INSTALL_PATH is set.
#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ofGraphics.h"
#include "testApp.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 30.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> samples;
    void add(double ms) { samples.push_back(ms); }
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

std::string writeConfig(const std::string& oni, const char* speed, bool withUser) {
    const std::string path = "/tmp/hp_bench_app_" + std::string(withUser ? "user" : "sensor") + "_" + speed + ".xml";
    std::ofstream(path) << "<OpenNI><ProductionNodes><Recording file=\"" << oni << "\" playbackSpeed=\"" << speed
                        << "\" repeat=\"false\"/>" << (withUser ? "<Node type=\"User\"/>" : "")
                        << "</ProductionNodes></OpenNI>\n";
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

bool atEnd(testApp& app, XnUInt32& lastFrame) {
    const XnUInt32 frame = app.depth.getXnDepthGenerator().GetFrameID();
    const bool same = frame == lastFrame;
    lastFrame = frame;
    return same;
}

// Sensor update alone, with or without the tracker, over the whole recording.
Figures measureContext(const std::string& oni, bool withUser) {
    testApp app;
    app.context.setupUsingXMLFile(writeConfig(oni, "0", withUser));
    app.depth.setup(&app.context);
    app.image.setup(&app.context);
    Figures f;
    XnUInt32 last = 0;
    for (;;) {
        const auto start = Clock::now();
        app.context.update();
        const double ms = msSince(start);
        if (atEnd(app, last)) break;
        f.add(ms);
    }
    return f;
}

void measureApp(const std::string& oni, Figures& update, Figures& draw, int& tracked) {
    testApp app;
    setupApp(app, writeConfig(oni, "0", false));
    XnUInt32 last = 0;
    tracked = 0;
    for (;;) {
        auto start = Clock::now();
        app.update();
        const double updateMs = msSince(start);
        if (atEnd(app, last)) break;
        beginFrame();
        start = Clock::now();
        app.draw();
        glFinish();
        draw.add(msSince(start));
        update.add(updateMs);
        glutSwapBuffers();
        int now = 0;
        for (int i = 0; i < app.user.getNumTrackedUsers(); ++i) now += app.user.getTrackedUser(i)->isTracked;
        tracked = std::max(tracked, now);
    }
}

void measureRealTime(const std::string& oni, double seconds) {
    testApp app;
    setupApp(app, writeConfig(oni, "1", false));
    const XnUInt32 firstFrame = app.depth.getXnDepthGenerator().GetFrameID();
    int rendered = 0;
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000.0) {
        app.update();
        beginFrame();
        app.draw();
        glutSwapBuffers();
        ++rendered;
    }
    const double elapsed = msSince(start) / 1000.0;
    const XnUInt32 sensorFrames = app.depth.getXnDepthGenerator().GetFrameID() - firstFrame;
    std::printf("real-time playback: %d frames rendered for %u new sensor frames in %.1f s (%.1f fps rendered)\n",
                rendered, sensorFrames, elapsed, rendered / elapsed);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string oni = argc > 1 ? argv[1] : HP_DEMO_RECORDING;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(1024, 768);
    glutCreateWindow("");
    ofSetupGraphicDefaults();

    std::printf("recording: %s\n", oni.c_str());
    const Figures sensorOnly = measureContext(oni, false);
    const Figures withTracker = measureContext(oni, true);
    Figures update, draw;
    int tracked = 0;
    measureApp(oni, update, draw, tracked);

    std::printf("\nper frame, as fast as the recording can be read:\n");
    print("context update, sensor only", sensorOnly);
    print("context update, with tracker", withTracker);
    std::printf("%-34s mean %7.3f ms  %5.1f%% of the frame budget\n", "tracking module (difference)",
                withTracker.mean() - sensorOnly.mean(),
                100.0 * (withTracker.mean() - sensorOnly.mean()) / kFrameBudgetMs);
    print("testApp::update (tracker included)", update);
    print("testApp::draw", draw);
    std::printf("most users tracked at once: %d\n\n", tracked);
    measureRealTime(oni, seconds);
    return 0;
}

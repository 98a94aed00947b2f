// Prints, in one run on an X server of its own:
//  - the frame rate of the real main loop (empty application, 320x240 window)
//    unlimited and with the limiter at 120, 60 and 30 frames per second, each
//    beside the rate its whole-millisecond budget allows;
//  - microseconds per ofRect and per 22-point ofCircle beside the same shape
//    drawn with glBegin/glEnd, batch by batch, with the ratio.
#include "ChildProcess.h"
#include "GlutTestWindow.h"
#include "PrivateDisplay.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMultiWindow.h"
#include "ofUtils.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Shared by the child, which divides it by the seconds taken: 90 frames in 1.5 s are 60 fps.
constexpr int framesMeasured = 90;

// Runs the loop until framesMeasured frames after a short warm-up and prints
// "<measured fps> <smoothed fps>".
class CountingApp : public ofBaseApp {
public:
    explicit CountingApp(float rate) : rate(rate) {}
    void setup() override { window->setFrameRate(rate); }
    void update() override {
        const int frame = window->getFrameNum();
        // The clock starts at frame 10 and stops at frame 100, so the slower first frames of a new
        // window stay out of the figure. Both tests are for equality, so each branch is taken at
        // one frame number only.
        if (frame == warmUp) {
            startMillis = ofGetElapsedTimeMillis();
        } else if (frame == warmUp + framesMeasured) {
            const double seconds = (ofGetElapsedTimeMillis() - startMillis) / 1000.0;
            printf("%f %f\n", framesMeasured / seconds, window->getFrameRate());
            // 27 is the ASCII code of Escape, handed to the keyboard callback as if the key had
            // been pressed, to end the loop once the figures are printed.
            keyboard_cb_main(27, 0, 0);
        }
    }

private:
    static constexpr int warmUp = 10;
    float rate;
    int startMillis = 0;
};

void measureLoop(float rate) {
    // Each rate gets a process of its own, and so a fresh window and frame counter. The figures
    // come back as the text CountingApp prints.
    const hp::ChildResult run = hp::runInChild([rate] {
        static ofAppGlutWindow mainWindow;
        ofSetupOpenGL(&mainWindow, 320, 240, OF_WINDOW);
        ofRunApp(new CountingApp(rate));
        return 1;
    }, 60);
    double measured = 0, smoothed = 0;
    // A child that did not exit, or whose output does not start with two numbers, costs only its
    // own line; the remaining rates are still measured.
    if (!run.exited || sscanf(run.out.c_str(), "%lf %lf", &measured, &smoothed) != 2) {
        printf("%-22s failed: %s\n", "loop", hp::describe(run).c_str());
        return;
    }
    // Returns before the budget is worked out, which would divide by zero at this rate.
    if (rate == 0) {
        printf("%-22s %10.1f fps %10.1f smoothed %10.3f ms per frame\n", "loop unlimited", measured, smoothed,
               1000.0 / measured);
        return;
    }
    // The cast drops the fraction of a millisecond, so the allowed rate lies above the nominal
    // one: 120 fps gives 8.33, cut to 8 ms and 125 fps; 60 gives 16 ms and 62.5 fps.
    const int budget = static_cast<int>((1.0f / rate) * 1000.0f);
    const double allowed = 1000.0 / budget;
    char name[32];
    snprintf(name, sizeof(name), "loop limited to %.0f", rate);
    printf("%-22s %10.1f fps %10.1f smoothed %10.1f budget fps %8.3fx\n", name, measured, smoothed, allowed,
           measured / allowed);
}

// Takes a copy, so sorting leaves the caller's batch order alone. The list must not be empty; for
// 11 batches the result is the sixth smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double batchMicros(const std::function<void()>& draw, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++) {
        draw();
    }
    // Inside the timed span, so that drawing still queued in GL counts towards this batch and does
    // not spill into the next one.
    glFinish();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

void measureAgainst(const char* name, const std::function<void()>& work, const std::function<void()>& bare) {
    const int calls = 2000;
    // One batch of each goes unrecorded, so that first-use costs stay out of the medians.
    batchMicros(work, calls);
    batchMicros(bare, calls);
    std::vector<double> workTimes, bareTimes, ratios;
    // Work and bare batches alternate, so a change in machine load touches both sides of a ratio.
    // The printed ratio is the median of these, not the quotient of the two median times.
    for (int batch = 0; batch < 11; batch++) {
        workTimes.push_back(batchMicros(work, calls));
        bareTimes.push_back(batchMicros(bare, calls));
        ratios.push_back(workTimes.back() / bareTimes.back());
    }
    printf("%-22s %10.3f us %10.3f us bare %8.2fx\n", name, median(workTimes), median(bareTimes), median(ratios));
}

void measurePrimitives() {
    hp::openGlutTestWindow(640, 480);
    hp::usePixelProjection(640, 480);
    glEnableClientState(GL_VERTEX_ARRAY);

    measureAgainst("ofRect 40x30", [] { ofRect(100, 100, 40, 30); },
                   [] {
                       glBegin(GL_TRIANGLE_FAN);
                       glVertex3f(100, 100, 0);
                       glVertex3f(140, 100, 0);
                       glVertex3f(140, 130, 0);
                       glVertex3f(100, 130, 0);
                       glEnd();
                   });
    // Must equal the number of points in the table below, or the two circles would not be the same
    // shape.
    ofSetCircleResolution(22);
    float circle[22][2];
    // Worked out before the timing, so the bare circle pays only for scaling and shifting: point 0
    // is (1, 0) and is drawn at (220, 200).
    for (int i = 0; i < 22; i++) {
        circle[i][0] = std::cos(2 * M_PI * i / 22);
        circle[i][1] = std::sin(2 * M_PI * i / 22);
    }
    measureAgainst("ofCircle r20, 22 pts", [] { ofCircle(200, 200, 20); },
                   [&circle] {
                       glBegin(GL_TRIANGLE_FAN);
                       for (const auto& p : circle) {
                           glVertex3f(p[0] * 20 + 200, p[1] * 20 + 200, 0);
                       }
                       glEnd();
                   });
}

} // namespace

int main() {
    // Figures of a server nobody else draws on.
    if (hp::usePrivateDisplay().empty() || !hp::displayAvailable()) {
        fprintf(stderr, "bench_frame_loop could not start its X server (Xvfb)\n");
        return 1;
    }
    for (float rate : {0.0f, 120.0f, 60.0f, 30.0f}) {
        measureLoop(rate);
    }
    // This process opens its own GLUT window only now; the loops above had theirs in child
    // processes.
    measurePrimitives();
    return 0;
}

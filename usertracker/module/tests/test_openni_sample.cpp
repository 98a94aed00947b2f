// OpenNI's own user-tracker sample, an ordinary client of any user module, plays a
// recorded scene with this module on the test display: it must report the user's
// way into tracking, colour the user's pixels and keep running.
#include <gtest/gtest.h>

// OpenNI's headers before X11's, whose macros (Status, ...) they would not survive.
#include "UserNodeRig.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace usertracker_module_test {
namespace {

// Pixels of the sample's window (titled "User Tracker Viewer") that show the first
// user in its colour (blue); -1 when the window is not found.
int userColouredPixels() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return -1;
    const Window root = DefaultRootWindow(display);
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    int coloured = -1;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && coloured < 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) == 0 || name == nullptr) continue;
            const bool sample = std::string(name) == "User Tracker Viewer";
            XFree(name);
            XWindowAttributes a;
            if (!sample || XGetWindowAttributes(display, children[i], &a) == 0) continue;
            // Only the part on the screen (the border may lie just off it).
            const int left = std::max(a.x, 0), top = std::max(a.y, 0);
            const int width = std::min(a.x + a.width, DisplayWidth(display, 0)) - left;
            const int height = std::min(a.y + a.height, DisplayHeight(display, 0)) - top;
            if (width <= 0 || height <= 0) continue;
            XImage* image = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
            if (image == nullptr) continue;
            coloured = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                    if (b > 120 && r < 60 && g < 60) ++coloured;
                }
            XDestroyImage(image);
        }
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return coloured;
}

std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

TEST(OpenNISample, UserTrackerSampleTracksTheRecordedUser) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (the suite starts Xvfb)";
    const std::string recording = scenePath("ut_walk_through.oni");
    preloadSanitizerRuntimes();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("stdbuf"), const_cast<char*>("-oL"),
                    const_cast<char*>("Sample-NiUserTracker"), const_cast<char*>(recording.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "stdbuf", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    ASSERT_EQ(spawned, 0);

    // The recording plays in real time: the user is tracked from about 1.7 s on.
    usleep(3500 * 1000);
    const int coloured = userColouredPixels();
    int status = 0;
    const bool stillRunning = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    const std::string printed = drain(out[0]);
    close(out[0]);

    EXPECT_TRUE(stillRunning) << printed;
    EXPECT_NE(printed.find("New User 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Calibration started for user 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Calibration complete, start tracking user 1"), std::string::npos) << printed;
    EXPECT_GT(coloured, 5000);
}

}  // namespace
}  // namespace usertracker_module_test

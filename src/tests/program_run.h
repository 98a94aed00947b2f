#pragma once

// Runs the real handpointer executable on a recording: a scratch root with the
// executable three levels below it and a data folder whose configuration plays
// the recording, standard output to a file, and a view of the X screen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Pixels.h"

extern char** environ;

namespace apptest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramRun {
public:
    // playbackSpeed 0 plays as fast as the program reads; the recording plays once.
    ProgramRun(const std::string& executable, const std::string& oni, const std::string& playbackSpeed = "0") {
        char buffer[] = "/tmp/hp_app_XXXXXX";
        root_ = mkdtemp(buffer);
        const std::string bin = root_ + "/apps/handpointer/bin";
        const std::string config = root_ + "/data/openni/config";
        std::system(("mkdir -p '" + bin + "' '" + config + "'").c_str());
        std::system(("cp '" + executable + "' '" + bin + "/handpointer'").c_str());
        std::ofstream(config + "/delvo_config.xml")
            << "<OpenNI><ProductionNodes><Recording file=\"" << oni << "\" playbackSpeed=\"" << playbackSpeed
            << "\" repeat=\"false\"/></ProductionNodes></OpenNI>\n";
        executable_ = bin + "/handpointer";
        outPath_ = root_ + "/stdout.txt";
    }

    ~ProgramRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    // The default configuration as the program names it.
    std::string configPath() const {
        return root_ + "/apps/handpointer/bin/../../../data/openni/config/delvo_config.xml";
    }

    // Runs the program with the given arguments.
    bool start(const std::vector<std::string>& args = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(executable_.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, executable_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    std::string output() const { return readFile(outPath_); }

    // Polls the output until it holds `text`; false after the timeout or when the program ended.
    bool waitForOutput(const std::string& text, double seconds) {
        return waitUntil(seconds, [&] { return output().find(text) != std::string::npos; });
    }

    // Waits for the program to end; its exit status, or -1 when it did not exit by itself.
    int waitForExit(double seconds) {
        int status = 0;
        const bool ended = waitUntil(seconds, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    void signal(int number) {
        if (pid_ > 0) kill(pid_, number);
    }

    template <typename Condition>
    static bool waitUntil(double seconds, Condition condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

private:
    std::string root_;
    std::string executable_;
    std::string outPath_;
    pid_t pid_ = -1;
};

// The test's own connection to the X server.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

    void pointer(int& x, int& y) {
        Window root, child;
        int wx, wy;
        unsigned int mask;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    }

    void warpPointer(int x, int y) {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

    // The first mapped top-level window of the given size, its origin on the screen.
    Window findWindow(int width, int height, int& x, int& y) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.width == width &&
                a.height == height) {
                Window child;
                XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
                found = children[i];
            }
        }
        if (children) XFree(children);
        return found;
    }

    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // What the screen shows of a window at (x, y), width by height, top-left
    // origin; the parts off the screen stay black.
    hp::PixelImage grab(int x, int y, int width, int height) {
        hp::PixelImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * height, hp::Pixel{0, 0, 0, 255});
        const int left = std::max(x, 0), top = std::max(y, 0);
        const int right = std::min(x + width, this->width()), bottom = std::min(y + height, this->height());
        if (right <= left || bottom <= top) return image;
        XImage* shown = XGetImage(display_, DefaultRootWindow(display_), left, top, right - left, bottom - top,
                                  AllPlanes, ZPixmap);
        if (!shown) return image;
        for (int row = top; row < bottom; ++row) {
            for (int col = left; col < right; ++col) {
                const unsigned long v = XGetPixel(shown, col - left, row - top);
                image.pixels[static_cast<size_t>(row - y) * width + (col - x)] = {
                    static_cast<uint8_t>((v >> 16) & 0xff), static_cast<uint8_t>((v >> 8) & 0xff),
                    static_cast<uint8_t>(v & 0xff), 255};
            }
        }
        XDestroyImage(shown);
        return image;
    }

private:
    Display* display_;
};

}  // namespace apptest

#pragma once

// A traced program for runner tests: an application and core-event listeners
// that print one line per call, run by ofRunApp in a forked child, with a
// script that acts at chosen frames (input, checks, the end of the run).

#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofMultiWindow.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Runs a program in a forked child on an X server of this test process's own,
// so that its windows, pointer moves and keys never meet other tests.
inline hp::ChildResult runProgram(const std::function<int()>& program) {
    hp::usePrivateDisplay();
    return hp::runInChild(program);
}

inline void setUpWindowAt(ofAppGlutWindow& w, int x, int y, int width, int height, int screenMode = OF_WINDOW) {
    glutInitWindowPosition(x, y);
    ofSetupOpenGL(&w, width, height, screenMode);
}

// Sets up the program's one main window, at (x, y) on the screen.
inline void setUpMainWindow(int width, int height, int screenMode = OF_WINDOW, int x = 0, int y = 0) {
    static ofAppGlutWindow mainWindow;
    setUpWindowAt(mainWindow, x, y, width, height, screenMode);
}

// Called at the start of every update with the main window's frame count.
using FrameScript = std::function<void(int frame)>;

class TraceApp : public ofBaseApp {
public:
    explicit TraceApp(FrameScript script) : script(std::move(script)) {}
    ~TraceApp() override { puts("app destroyed"); }

    void setup() override {
        trace("app setup");
        if (setupHook) {
            setupHook();
        }
    }
    void update() override {
        script(window->getFrameNum());
        trace("app update");
    }
    void draw() override {
        if (drawHook) {
            drawHook();
        }
        trace("app draw");
    }
    void exit() override {
        puts("app exit");
        if (exitHook) {
            exitHook();
        }
    }
    void windowResized(int w, int h) override { trace("app windowResized " + numbers({w, h})); }
    void keyPressed(int key) override { trace("app keyPressed " + numbers({key})); }
    void keyReleased(int key) override { trace("app keyReleased " + numbers({key})); }
    void mouseMoved(int x, int y) override { trace("app mouseMoved " + numbers({x, y})); }
    void mouseDragged(int x, int y, int button) override { trace("app mouseDragged " + numbers({x, y, button})); }
    void mousePressed(int x, int y, int button) override { trace("app mousePressed " + numbers({x, y, button})); }
    void mouseReleased() override { trace("app mouseReleased"); }
    void mouseReleased(int x, int y, int button) override { trace("app mouseReleased " + numbers({x, y, button})); }

    static std::string numbers(std::initializer_list<int> values) {
        std::string text;
        for (int v : values) {
            text += (text.empty() ? "" : " ") + std::to_string(v);
        }
        return text;
    }

    // Run inside setup and exit after their trace lines, inside draw before it.
    std::function<void()> setupHook;
    std::function<void()> drawHook;
    std::function<void()> exitHook;

private:
    // Every application callback must find the main window bound.
    static void trace(const std::string& line) {
        printf("%s%s\n", line.c_str(), ofIsMainWindow() ? "" : " [main window not bound]");
    }

    FrameScript script;
};

// Prints a line for every core event, after the application's own line.
class EventTrace {
public:
    void setup(const void*, ofEventArgs&) { puts("event setup"); }
    void update(const void*, ofEventArgs&) { puts("event update"); }
    void draw(const void*, ofEventArgs&) { puts("event draw"); }
    void exit(const void*, ofEventArgs&) { puts("event exit"); }
    void resized(const void*, ofResizeEventArgs& a) { printf("event windowResized %d %d\n", a.width, a.height); }
    void keyPressed(const void*, ofKeyEventArgs& a) { printf("event keyPressed %d\n", a.key); }
    void keyReleased(const void*, ofKeyEventArgs& a) { printf("event keyReleased %d\n", a.key); }
    void mouseMoved(const void*, ofMouseEventArgs& a) { printf("event mouseMoved %d %d %d\n", a.x, a.y, a.button); }
    void mouseDragged(const void*, ofMouseEventArgs& a) { printf("event mouseDragged %d %d %d\n", a.x, a.y, a.button); }
    void mousePressed(const void*, ofMouseEventArgs& a) { printf("event mousePressed %d %d %d\n", a.x, a.y, a.button); }
    void mouseReleased(const void*, ofMouseEventArgs& a) { printf("event mouseReleased %d %d %d\n", a.x, a.y, a.button); }

    // Listens to every core event the runtime fires.
    void listen() {
        ofEvents.setup += Poco::delegate(this, &EventTrace::setup);
        ofEvents.update += Poco::delegate(this, &EventTrace::update);
        ofEvents.draw += Poco::delegate(this, &EventTrace::draw);
        ofEvents.exit += Poco::delegate(this, &EventTrace::exit);
        ofEvents.windowResized += Poco::delegate(this, &EventTrace::resized);
        ofEvents.keyPressed += Poco::delegate(this, &EventTrace::keyPressed);
        ofEvents.keyReleased += Poco::delegate(this, &EventTrace::keyReleased);
        ofEvents.mouseMoved += Poco::delegate(this, &EventTrace::mouseMoved);
        ofEvents.mouseDragged += Poco::delegate(this, &EventTrace::mouseDragged);
        ofEvents.mousePressed += Poco::delegate(this, &EventTrace::mousePressed);
        ofEvents.mouseReleased += Poco::delegate(this, &EventTrace::mouseReleased);
    }
};

// Prints a line for every core event from now on.
inline void traceCoreEvents() {
    static EventTrace events;
    events.listen();
}

// Lines of text, without the empty last one.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Lines that begin with one of the prefixes, in order.
inline std::vector<std::string> linesStartingWith(const std::string& text, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> kept;
    for (const std::string& line : linesOf(text)) {
        for (const char* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}

// Ends the run through the main window's escape key, as a user would.
inline void pressEscape() {
    keyboard_cb_main(27, 0, 0);
}

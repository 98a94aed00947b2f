#pragma once

// The application base class. An application overrides only the callbacks it
// needs; the runtime calls them, always with the main window bound.
class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int, int) {}

    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}

    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    // Called right after the three-argument form.
    virtual void mouseReleased() {}
    virtual void mouseReleased(int, int, int) {}

    // Sound input and output; nothing in the framework calls them.
    virtual void audioReceived(float*, int, int) {}
    virtual void audioRequested(float*, int, int) {}

    int mouseX = 0;
    int mouseY = 0;
};

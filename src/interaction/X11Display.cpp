#include "X11Display.h"

#include <cstdio>

namespace {

class Connection {
public:
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Display* get() {
        if (!tried_) {
            tried_ = true;
            display_ = XOpenDisplay(nullptr);
            if (!display_)
                std::printf("Interaction mode: no X display (check $DISPLAY): no buttons, whole-screen pointer\n");
        }
        return display_;
    }

private:
    Display* display_ = nullptr;
    bool tried_ = false;
};

}  // namespace

Display* interactionDisplay() {
    static Connection connection;
    return connection.get();
}

#pragma once
// A test X client that receives the pointer's button events wherever they land: an
// input-only window over the whole screen, above every other window, recording each
// press and release with its root position.
#include <X11/Xlib.h>

#include <vector>

namespace interactiontest {

struct ButtonEvent {
    bool press;
    unsigned int button;
    int x, y;  // root window
};

class ButtonRecorder {
public:
    ButtonRecorder();
    ~ButtonRecorder();
    ButtonRecorder(const ButtonRecorder&) = delete;
    ButtonRecorder& operator=(const ButtonRecorder&) = delete;

    bool ok() const { return window_ != 0; }
    // Takes in what the server has delivered so far.
    const std::vector<ButtonEvent>& events();

private:
    Display* display_;
    Window window_ = 0;
    std::vector<ButtonEvent> events_;
};

}  // namespace interactiontest

#pragma once
// A test X client that receives the pointer's button events wherever they land: an
// input-only window over the whole screen that grabs the pointer, recording each
// press and release with its root position, and how far the pointer went.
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
    // The pointer's smallest and largest root position seen moving (after events()).
    int leftmost() const { return minX_; }
    int rightmost() const { return maxX_; }
    int topmost() const { return minY_; }
    int bottommost() const { return maxY_; }
    int moves() const { return moves_; }

private:
    Display* display_;
    Window window_ = 0;
    std::vector<ButtonEvent> events_;
    int minX_ = 1 << 30, maxX_ = -1, minY_ = 1 << 30, maxY_ = -1, moves_ = 0;
};

}  // namespace interactiontest

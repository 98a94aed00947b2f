#pragma once
// A connection of its own to the X server named by $DISPLAY, held for the
// object's lifetime. When there is no display it says so in one console line
// and holds null.
struct _XDisplay;

class X11Connection {
public:
    // `whenMissing` is the console line printed when no display can be opened.
    explicit X11Connection(const char* whenMissing);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return display_; }

private:
    _XDisplay* display_;
};

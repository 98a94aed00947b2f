#pragma once

#include <functional>
#include <string>

namespace hp {

struct ChildResult {
    bool exited = false;     // ended through exit() or a return from main
    int exitStatus = -1;     // valid when exited
    int signal = 0;          // signal that ended it, 0 if none
    bool timedOut = false;   // killed after the time limit
    std::string out;         // everything it wrote to standard output
    std::string err;         // everything it wrote to standard error
};

// Runs body in a forked child with standard output and error captured. The
// child ends through exit() with body's result, so atexit hooks run, unless
// body ends the process itself. A child still running after timeoutSeconds is
// killed. Call it before this process opens any window.
ChildResult runInChild(const std::function<int()>& body, int timeoutSeconds = 30);

// Human-readable account of how the child ended, for assertion messages.
std::string describe(const ChildResult& result);

} // namespace hp

#pragma once

#include <string>

namespace hp {

// Starts an X server of this test process's own (Xvfb, 1440x900, 24 bits) and
// points DISPLAY at it, so that what the test does to windows, pointer and
// keyboard cannot meet other tests on the shared display. Started once per
// process; the server is stopped when the process that started it exits
// (forked children leave it running). Returns the display name, or "" when no
// server could be started.
std::string usePrivateDisplay();

} // namespace hp

#pragma once
// Plays a scene of the scene generator, given as its text, through its renderer and
// sensor model, frame by frame into a Harness.
#include <functional>
#include <string>

#include "Harness.h"

namespace fixture {

// After each frame, check(frame); false stops the play.
void playScene(const std::string& text, Harness& h, const std::function<bool(int)>& check);

}  // namespace fixture

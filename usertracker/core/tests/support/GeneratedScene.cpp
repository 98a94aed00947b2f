/*
 * Parses a scene text, renders its frames in order and feeds each to the harness, then lets the
 * caller's check decide whether to go on.
 */
#include "GeneratedScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "Renderer.h"

namespace fixture {

void playScene(const std::string& text, Harness& h, const std::function<bool(int)>& check) {
    scenes::Scene scene;
    std::string error;
    // On a parse error the play ends here, before any frame is stepped.
    ASSERT_TRUE(scenes::parseScene(text, "fixture", &scene, &error)) << error;
    scenes::Renderer renderer(scene);
    std::vector<uint16_t> depth(static_cast<size_t>(renderer.width()) * renderer.height());
    for (int i = 0; i < renderer.frameCount(); ++i) {
        renderer.renderFrame(i, depth.data(), nullptr, nullptr);
        h.step(depth.data());
        if (!check(i)) return;
    }
}

}  // namespace fixture

#pragma once
// Builds scenes from text inside tests, and renders their frames.
#include "Renderer.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenes::testing {

inline Scene sceneFrom(const std::string& text) {
    Scene scene;
    std::string error;
    EXPECT_TRUE(parseScene(text, "test", &scene, &error)) << error;
    return scene;
}

constexpr int kW = 640, kH = 480;

// One rendered frame with everything the renderer gives.
struct Frame {
    std::vector<uint16_t> depth = std::vector<uint16_t>(kW * kH);
    std::vector<uint8_t> rgb = std::vector<uint8_t>(kW * kH * 3);
    std::vector<uint8_t> labels = std::vector<uint8_t>(kW * kH);
    TruthFrame truth;
};

inline Frame render(Renderer& r, int index) {
    Frame f;
    EXPECT_TRUE(r.renderFrame(index, f.depth.data(), f.rgb.data(), &f.truth, f.labels.data()));
    return f;
}

}  // namespace scenes::testing

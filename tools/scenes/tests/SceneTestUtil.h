#pragma once
// Builds scenes from text inside tests.
#include "Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace scenes::testing {

inline Scene sceneFrom(const std::string& text) {
    Scene scene;
    std::string error;
    EXPECT_TRUE(parseScene(text, "test", &scene, &error)) << error;
    return scene;
}

}  // namespace scenes::testing

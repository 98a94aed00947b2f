#pragma once

// The program's own window for drawing tests: one ofAppGlutWindow per test
// process, set up through the runner (so ofSetupGraphicDefaults has run and
// ofGetWidth/ofGetHeight report its size), with read-back helpers.

#include "GlutTestWindow.h"
#include "Pixels.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

#include <GL/glew.h>

#include <algorithm>

#include <gtest/gtest.h>

class RunnerWindowTest : public ::testing::Test {
protected:
    static constexpr int width = 1024;
    static constexpr int height = 768;

    static void SetUpTestSuite() {
        ASSERT_TRUE(hp::displayAvailable()) << "drawing tests need an X display (DISPLAY)";
        static ofAppGlutWindow glutWindow;
        if (window == nullptr) {
            ofSetupOpenGL(&glutWindow, width, height, OF_WINDOW);
            std::copy_n(ofBgColorPtr(), 4, backgroundAtCreation);
        }
    }

    // The background colour right after the window was created.
    static inline float backgroundAtCreation[4] = {};

    // A black frame in the screen projection with the drawing state as a fresh
    // window leaves it.
    void SetUp() override {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ofSetupScreen();
        ofDisableAlphaBlending();
        ofSetColor(255, 255, 255, 255);
        cornerMode = OF_RECTMODE_CORNER;
        bBakgroundAuto = true;
    }

    static hp::PixelImage frame() { return hp::readBackBuffer(0, 0, width, height, height); }
    static hp::Pixel pixel(int x, int y) { return hp::readBackPixel(x, y, height); }
};

constexpr hp::Pixel white{255, 255, 255, 255};
constexpr hp::Pixel black{0, 0, 0, 255};

// Rectangle textures unavailable: with no current GL context, and with a
// context whose driver leaves GL_ARB_texture_rectangle out (Mesa drops it from
// every context this process creates), so textures take the 2D path.
#include "runner_window.h"
#include "ChildProcess.h"
#include "ofGLExtensions.h"
#include "ofTexture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs before main, so before the test window's context exists.
const bool extensionRemoved = setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_rectangle", 1) == 0;

using TextureWithoutRectangles = RunnerWindowTest;

// Runs first, before the window of the other test exists.
TEST(RectangleTextureQuery, IsNoWithoutACurrentContext) {
    const hp::ChildResult child = hp::runInChild([] { return ofGLHasRectangleTextures() ? 1 : 0; });
    ASSERT_TRUE(child.exited) << hp::describe(child);
    EXPECT_EQ(child.exitStatus, 0) << "the query answered yes without a context";
}

TEST_F(TextureWithoutRectangles, AllocationFallsBackToPowerOfTwoStorage) {
    ASSERT_TRUE(extensionRemoved);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    ASSERT_EQ(std::strstr(extensions, "GL_ARB_texture_rectangle"), nullptr) << "the driver ignored the override";
    EXPECT_FALSE(ofGLHasRectangleTextures());

    ofTexture texture;
    texture.allocate(640, 480, GL_RGBA);
    EXPECT_EQ(texture.target, GL_TEXTURE_2D);
    EXPECT_EQ(texture.textureWidth, 1024);
    EXPECT_EQ(texture.textureHeight, 512);
    EXPECT_EQ(texture.maxTexCoordS, 1);
    EXPECT_EQ(texture.maxTexCoordT, 1);

    std::vector<unsigned char> pixels(640 * 480 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    texture.loadData(pixels.data(), 640, 480, GL_RGBA);
    EXPECT_FLOAT_EQ(texture.maxTexCoordS, 640.0f / 1024);
    EXPECT_FLOAT_EQ(texture.maxTexCoordT, 480.0f / 512);
    texture.draw(100, 50, 320, 240);
    const hp::PixelImage image = frame();
    constexpr hp::Pixel red{255, 0, 0, 255};
    const hp::Box box = hp::boundingBox(image, red);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.right, 419);
    EXPECT_EQ(box.bottom, 289);
    EXPECT_EQ(hp::countPixels(image, red), 320 * 240);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace

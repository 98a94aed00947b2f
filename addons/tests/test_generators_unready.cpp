// The depth and image generators on a context whose set-up failed: set-up says
// no without a word and takes nothing, and drawing shows nothing but still
// leaves the current colour white.
#include "DelvoContext.h"
#include "ofxDepthGenerator.h"
#include "ofxImageGenerator.h"
#include "sensor_fixtures.h"
#include "view_window.h"

#include <gtest/gtest.h>

namespace {

// Gives the depth generator the same accessors as ImageView gives the image generator, so that a
// typed test is written once and runs on both. The generators name their buffer, texture and node
// differently, and another kind could join through one more such struct in Views.
struct DepthView {
    ofxDepthGenerator generator;
    const void* buffer() const { return generator.depthPixels; }
    const ofTexture& texture() const { return generator.depthTexture; }
    bool hasNode() { return generator.getXnDepthGenerator().IsValid(); }
};

struct ImageView {
    ofxImageGenerator generator;
    const void* buffer() const { return generator.imagePixels; }
    const ofTexture& texture() const { return generator.imageTexture; }
    bool hasNode() { return generator.xnImageGenerator.IsValid(); }
};

template <typename View>
class GeneratorOnUnreadyContext : public ::testing::Test {
protected:
    // Declared before the view, so it is destroyed after it and the generator does not outlive the
    // context it was handed.
    DelvoContext context;  // never set up
    View view;
};

using Views = ::testing::Types<DepthView, ImageView>;
TYPED_TEST_SUITE(GeneratorOnUnreadyContext, Views);

TYPED_TEST(GeneratorOnUnreadyContext, SetupPrintsNothingAndTakesNothing) {
    sensortest::StdoutCapture out;
    EXPECT_FALSE(this->view.generator.setup(&this->context));
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(this->view.buffer(), nullptr);
    EXPECT_FALSE(this->view.texture().bAllocated);
    EXPECT_FALSE(this->view.hasNode());
}

TYPED_TEST(GeneratorOnUnreadyContext, DrawShowsNothingAndLeavesWhite) {
    sensortest::beginView();
    ASSERT_FALSE(this->view.generator.setup(&this->context));
    sensortest::StdoutCapture out;
    // Half-transparent green, so that white can only be read back afterwards if the calls below
    // set it.
    glColor4f(0, 1, 0, 0.5f);
    this->view.generator.draw(0, 0, 640, 480);
    this->view.generator.generateTexture();
    EXPECT_EQ(out.finish(), "");
    const sensortest::CurrentColor after = sensortest::currentColor();
    EXPECT_EQ(after.r, 1.0f);
    EXPECT_EQ(after.g, 1.0f);
    EXPECT_EQ(after.b, 1.0f);
    EXPECT_EQ(after.a, 1.0f);
    // Every pixel must still be the background, which also catches a quad drawn without a texture.
    EXPECT_EQ(hp::countPixels(sensortest::readView(), sensortest::kBackground),
              sensortest::kWidth * sensortest::kHeight);
}

}  // namespace

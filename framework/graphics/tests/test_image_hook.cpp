#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ofImage.h"

// FreeImage counts initialisations; its shared library holds one of its own from
// load time, and the last release frees the plugin list. A locally registered probe
// plugin shows whether the list survived: re-initialising after the list was freed
// builds a new list without the probe.
namespace {

const char* const probeFormat = "HOOKPROBE";

void DLL_CALLCONV initProbe(Plugin*, int) {}

bool probeRegistered() { return FreeImage_GetFIFFromFormat(probeFormat) != FIF_UNKNOWN; }

void registerProbe() {
    if (!probeRegistered()) FreeImage_RegisterLocalPlugin(initProbe, probeFormat, "hook probe", "hookprobe", nullptr);
    ASSERT_TRUE(probeRegistered());
}

// True unless FreeImage held no reference at all (safe to ask in that state).
bool holdsAnyReference() {
    FreeImage_Initialise(FALSE);
    bool held = probeRegistered();
    FreeImage_DeInitialise();
    return held;
}

// True when FreeImage holds more than one reference; call only while it holds at least one.
bool holdsMoreThanOneReference() {
    FreeImage_DeInitialise();
    FreeImage_Initialise(FALSE);
    return probeRegistered();
}

TEST(ImageHook, WithNothingOpenedClosingReleasesNothing) {
    registerProbe();
    ofCloseFreeImage();
    EXPECT_TRUE(holdsAnyReference());
}

TEST(ImageHook, ClosingReleasesTheFrameworksOneReferenceOnce) {
    registerProbe();
    ofInitFreeImage();
    ofInitFreeImage();
    ASSERT_TRUE(holdsMoreThanOneReference());
    ASSERT_TRUE(probeRegistered());

    ofCloseFreeImage();
    ofCloseFreeImage();
    ASSERT_TRUE(holdsAnyReference()) << "released more than it took";
    EXPECT_FALSE(holdsMoreThanOneReference()) << "kept its reference";
}

}  // namespace

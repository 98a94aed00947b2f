/*
 * Checks that closeFmod clears the flag from either starting state, and that a second call changes
 * nothing and prints nothing to standard output.
 */
#include <gtest/gtest.h>

#include "ofSoundPlayer.h"

namespace {

TEST(SoundPlayerHook, ClosingClearsTheFlagOnceAndRepeatsHarmlessly) {
  for (bool initiallyOpen : {false, true}) {
    bFmodInitialized = initiallyOpen;
    testing::internal::CaptureStdout();
    ofSoundPlayer::closeFmod();
    EXPECT_FALSE(bFmodInitialized) << initiallyOpen;
    ofSoundPlayer::closeFmod();
    EXPECT_FALSE(bFmodInitialized) << initiallyOpen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <RtAudio.h>

#include "deletion_watch.h"
#include "ofSoundStream.h"

namespace {

TEST(SoundStreamHook, WithoutAStreamObjectDoesNothing) {
  ASSERT_EQ(audio, nullptr);
  testing::internal::CaptureStderr();
  ofSoundStreamClose();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(audio, nullptr);
}

// RtAudio throws from stopStream when no stream is open: the hook prints RtAudio's
// message, does not go on to closeStream (which would warn), and still frees the object.
TEST(SoundStreamHook, FailingStopPrintsTheMessageSkipsCloseAndDeletesTheObject) {
  testing::internal::CaptureStderr();  // device probing without sound hardware is noisy
  audio = new RtAudio();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(audio->isStreamOpen());
  watchDeletionOf(audio);

  testing::internal::CaptureStderr();
  ofSoundStreamClose();
  std::string messages = testing::internal::GetCapturedStderr();

  EXPECT_NE(messages.find("a stream is not open!"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("closeStream"), std::string::npos) << messages;
  EXPECT_TRUE(watchedObjectWasDeleted());
  EXPECT_EQ(audio, nullptr);
  watchDeletionOf(nullptr);
}

}  // namespace

/*
 * Tears down the shared RtAudio object; an RtAudioError skips the remaining stream calls but not
 * the delete.
 */
#include "ofSoundStream.h"

#include <RtAudio.h>

RtAudio* audio = nullptr;

void ofSoundStreamClose() {
  if (!audio) return;
  try {
    audio->stopStream();
    audio->closeStream();
  } catch (RtAudioError& error) {
    error.printMessage();
  }
  delete audio;
  audio = nullptr;
}

#include "ofSoundPlayer.h"

bool bFmodInitialized = false;

// The sound player's library (FMOD Ex) does not exist on Linux, so nothing here
// ever opens it: the hook keeps its flag and has no library call to make.
void ofSoundPlayer::closeFmod() {
  if (!bFmodInitialized) return;
  bFmodInitialized = false;
}

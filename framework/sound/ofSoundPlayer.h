#pragma once

// True while the sound system is open; closeFmod releases it at exit.
extern bool bFmodInitialized;

class ofSoundPlayer {
 public:
  // Closes the sound system if it is open; later calls do nothing.
  static void closeFmod();
};

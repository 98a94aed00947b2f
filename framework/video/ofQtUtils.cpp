#include "ofQtUtils.h"

namespace {
bool bQuicktimeInitialized = false;
}

// The movie library (QuickTime) does not exist on Linux and nothing here plays
// movies, so the flag is never set and the hook has no library call to make.
void closeQuicktime() {
  if (!bQuicktimeInitialized) return;
  bQuicktimeInitialized = false;
}

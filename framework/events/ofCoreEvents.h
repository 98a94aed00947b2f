/*
 * Gathers the program's events in one record, each typed by the arguments its listeners receive.
 */
#pragma once

#include "ofEvent.h"
#include "ofEventArgs.h"

// The moments of the frame cycle and the input, published beside the application's callbacks.
struct ofCoreEvents {
  // The four frame-cycle events carry an empty record: the call itself is the message.
  ofEvent<ofEventArgs> setup;
  ofEvent<ofEventArgs> update;
  ofEvent<ofEventArgs> draw;
  ofEvent<ofEventArgs> exit;
  ofEvent<ofResizeEventArgs> windowResized;
  ofEvent<ofKeyEventArgs> keyPressed;
  ofEvent<ofKeyEventArgs> keyReleased;
  ofEvent<ofMouseEventArgs> mouseMoved;
  ofEvent<ofMouseEventArgs> mouseDragged;
  ofEvent<ofMouseEventArgs> mousePressed;
  ofEvent<ofMouseEventArgs> mouseReleased;
  // The audio record holds a pointer to the samples, so listeners work on the sender's buffer.
  ofEvent<ofAudioEventArgs> audioReceived;
  ofEvent<ofAudioEventArgs> audioRequested;
  ofEvent<ofTouchEventArgs> touchDown;
  ofEvent<ofTouchEventArgs> touchUp;
  ofEvent<ofTouchEventArgs> touchMoved;
  ofEvent<ofTouchEventArgs> touchDoubleTap;
};

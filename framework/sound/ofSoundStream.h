#pragma once

class RtAudio;

// The open audio stream, owned here; null while none is open.
extern RtAudio* audio;

// Stops and closes the audio stream, printing RtAudio's message if either step
// fails, then deletes the RtAudio object and resets `audio` to null.
void ofSoundStreamClose();

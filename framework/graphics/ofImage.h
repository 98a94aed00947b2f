#pragma once

// Initialises FreeImage for the framework unless that was done already.
void ofInitFreeImage();
// Releases what ofInitFreeImage took from FreeImage, once; later calls do nothing.
void ofCloseFreeImage();

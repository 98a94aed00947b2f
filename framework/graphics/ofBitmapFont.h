#pragma once

#include <string>

// Draws one glyph of the 8x13 font at the current raster position and moves
// the raster position 8 pixels to the right. Codes outside 0 to 255 draw
// nothing and leave the raster position. Both functions set the pixel-unpack
// state glyphs need (one byte per row, unpadded) and restore it, so that a
// lone character is not read with the caller's row alignment.
void ofDrawBitmapCharacter(int character);

// Draws text with its first baseline at (x, y, z) in the current projection.
// A line feed starts a new line at x, 13.6 pixels further down (z = 0);
// other control characters and bytes of 128 and above are skipped.
void ofDrawBitmapString(std::string text, float x, float y);
void ofDrawBitmapString(std::string text, float x, float y, float z);

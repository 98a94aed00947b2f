#pragma once
// The text overlay: the slot count, then for every slot with a known head its head
// point and the chosen user's two hands, every coordinate without decimals.
#include <string>

#include "ofTypes.h"

// "number of tracked users: N" and an empty line; replaces what `text` held.
void beginOverlayText(std::string& text, int numSlots);

// "i  neck: x y z", "  left: x y z", " right: x y z" and an empty line.
void appendOverlayUser(std::string& text, int slot, const ofPoint& head, const ofPoint& leftHand,
                       const ofPoint& rightHand);

/*
 * Builds the overlay string in place: beginOverlayText starts it afresh, then appendOverlayUser
 * adds one block per call, so the begin call must come first.
 */
#include "OverlayText.h"

#include "ofUtils.h"

namespace {

void appendPoint(std::string& text, const ofPoint& p) {
    text += ofToString(p.x, 0);
    text += " ";
    text += ofToString(p.y, 0);
    text += " ";
    text += ofToString(p.z, 0);
    text += "\n";
}

}  // namespace

void beginOverlayText(std::string& text, int numSlots) {
    text = "number of tracked users: ";
    text += ofToString(numSlots);
    text += "\n\n";
}

void appendOverlayUser(std::string& text, int slot, const ofPoint& head, const ofPoint& leftHand,
                       const ofPoint& rightHand) {
    text += ofToString(slot);
    // The labels are padded to equal width, so the three rows of coordinates start in the same
    // column.
    text += "  neck: ";
    appendPoint(text, head);
    text += "  left: ";
    appendPoint(text, leftHand);
    text += " right: ";
    appendPoint(text, rightHand);
    text += "\n";
}

#pragma once
// The steering hand's mark in interaction mode: a yellow ring that fills with
// green clockwise from the top as a press (or dwell) progresses, all green while the
// button is down, and a white disc for a moment after a click.

// Outer and inner radius of the ring, pixels (the outer as the hand circle outside interaction mode).
constexpr float kRingOuterRadius = 25.0f;
constexpr float kRingInnerRadius = 17.0f;

// progress 0..1; GL state: the colour is left as set by the last part drawn.
void drawPressRing(float x, float y, float progress, bool flash);

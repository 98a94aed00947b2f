#pragma once

// Something that can be drawn at a position, at its own or a given size, with
// an anchor point in pixels or as a fraction of the drawn size.
class ofBaseDraws {
public:
    virtual ~ofBaseDraws() = default;
    virtual void draw(float x, float y) = 0;
    virtual void draw(float x, float y, float w, float h) = 0;
    virtual float getHeight() = 0;
    virtual float getWidth() = 0;
    virtual void setAnchorPercent(float xPct, float yPct) = 0;
    virtual void setAnchorPoint(float x, float y) = 0;
    virtual void resetAnchor() = 0;
};

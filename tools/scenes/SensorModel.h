#pragma once
// Turns the exact depth of a rendered frame into what a structured-light sensor
// reports: disparity noise and quantisation (depth steps grow with the square of the
// distance), no reading in the projector's shadow beside foreground edges, at grazing
// angles and at random along edges, nothing outside the working range.
#include <cstdint>
#include <vector>

namespace scenes {

struct SensorParams {
    double focalX = 576.0;       // pixels
    float baseline = 75;         // mm; the projector sits this far along +x from the camera
    float minRange = 500, maxRange = 8000;  // mm
    float subpixel = 8;          // disparity steps per pixel
    float disparityNoise = 0.04f;  // pixels, standard deviation of the smooth error field
    int noiseCell = 12;            // pixels between the error field's independent samples
    int dropoutCell = 4;           // grain of the patches lost at grazing angles
    float grazingCut = 0.1f, grazingSoft = 0.25f;  // cosine of incidence: lost below cut, in patches below soft
    float edgeDropout = 0.35f;   // chance to lose a pixel beside a depth jump
};

constexpr int kMaxSensorWidth = 4096;

struct SensorInput {
    int width = 0, height = 0;
    const float* depth = nullptr;      // exact depth per pixel, mm; 0 where nothing was hit
    const float* incidence = nullptr;  // cosine between surface normal and viewing ray
};

// The realistic model. The disparity error is a smooth random field, as the sensor
// matches patches rather than single pixels; it also keeps recordings compact.
class SensorModel {
public:
    SensorModel(const SensorParams& params, int width, int height);

    // Draws the error field of one frame; everything depends only on (seed, frame).
    void beginFrame(uint32_t seed, uint32_t frame);
    // Rows [rowBegin, rowEnd) of out; rows are independent of each other.
    void apply(const SensorInput& in, int rowBegin, int rowEnd, uint16_t* out) const;

    const SensorParams& params() const { return params_; }

private:
    // A random field on a coarse grid, interpolated bilinearly.
    struct Field {
        int cell = 1, width = 0, height = 0;
        std::vector<float> values;
        Field(int cell, int imageWidth, int imageHeight);
        void draw(uint32_t seed, uint32_t frame, uint32_t stream);
        // The field along image row y, for x in [0, imageWidth).
        void row(int y, int imageWidth, float* out) const;
    };

    SensorParams params_;
    Field disparityError_, dropout_;
    uint32_t seed_ = 0, frame_ = 0;
};

// Exact depth rounded to mm; 0 at or beyond maxDepth.
void applyIdealSensor(const SensorInput& in, uint16_t maxDepth, int rowBegin, int rowEnd, uint16_t* out);

}  // namespace scenes

/*
 * Turns exact depths into 16-bit readings of a sensor that pairs a camera with a projector, adding
 * shadows, dropouts and stepped noise; 0 means no reading. beginFrame draws two coarse noise
 * fields that apply interpolates row by row, so it must come first for each frame. apply changes
 * no member and writes only the rows it is given. applyIdealSensor just rounds and limits the
 * depths.
 */
#include "SensorModel.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

// Separate stream numbers keep the three uses of noise apart for the same seed, frame and index.
enum NoiseStream : uint32_t { kGrazing = 1, kEdge = 2, kDisparity = 3 };

bool besideJump(const SensorInput& in, int x, int y) {
    const float* p = in.depth + y * in.width + x;
    const float z = *p;
    // The threshold is 4% of the depth but at least 40 mm: 80 mm at 2000, 40 mm at 500.
    const float jump = std::max(40.0f, 0.04f * z);
    auto jumps = [&](float neighbour) { return std::fabs(neighbour - z) > jump; };
    return (x > 0 && jumps(p[-1])) || (x + 1 < in.width && jumps(p[1])) || (y > 0 && jumps(p[-in.width])) ||
           (y + 1 < in.height && jumps(p[in.width]));
}

}  // namespace

// The two extra nodes give the last pixel a right and lower neighbour: 645 pixels in cells of 8
// make 82 nodes, and pixel 644 uses nodes 80 and 81.
SensorModel::Field::Field(int cellSize, int imageWidth, int imageHeight)
    : cell(std::max(1, cellSize)),
      width(imageWidth / cell + 2),
      height(imageHeight / cell + 2),
      values(size_t(width) * height) {}

void SensorModel::Field::draw(uint32_t seed, uint32_t frame, uint32_t stream) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = gaussianNoise(seed, frame, uint32_t(i), stream);
}

void SensorModel::Field::row(int y, int imageWidth, float* out) const {
    const int gy = y / cell;
    const float fy = float(y % cell) / cell;
    const float* top = values.data() + size_t(gy) * width;
    const float* bottom = top + width;
    const float step = 1.0f / cell;
    for (int gx = 0, x = 0; x < imageWidth; ++gx) {
        const float left = top[gx] + (bottom[gx] - top[gx]) * fy;
        const float right = top[gx + 1] + (bottom[gx + 1] - top[gx + 1]) * fy;
        const float delta = (right - left) * step;
        // Restarts from the node in each cell, so rounding errors of the running sum do not build
        // up along the row.
        float value = left;
        for (int k = 0; k < cell && x < imageWidth; ++k, ++x, value += delta) out[x] = value;
    }
}

SensorModel::SensorModel(const SensorParams& params, int width, int height)
    : params_(params), disparityError_(params.noiseCell, width, height), dropout_(params.dropoutCell, width, height) {}

void SensorModel::beginFrame(uint32_t seed, uint32_t frame) {
    seed_ = seed;
    frame_ = frame;
    disparityError_.draw(seed, frame, kDisparity);
    dropout_.draw(seed, frame, kGrazing);
}

void SensorModel::apply(const SensorInput& in, int rowBegin, int rowEnd, uint16_t* out) const {
    const SensorParams& p = params_;
    const uint32_t seed = seed_, frame = frame_;
    const float fb = float(p.focalX * p.baseline);  // disparity (pixels) times depth (mm)
    // in.width must not exceed kMaxSensorWidth.
    float error[kMaxSensorWidth], dropout[kMaxSensorWidth];
    for (int y = rowBegin; y < rowEnd; ++y) {
        disparityError_.row(y, in.width, error);
        dropout_.row(y, in.width, dropout);
        const float* row = in.depth + y * in.width;
        uint16_t* dst = out + y * in.width;
        // The projector lies to the right: scanning leftwards, a point whose projector
        // column is beyond the smallest one seen so far is hidden from the projector.
        float minProjectorColumn = 1e30f;
        for (int x = in.width - 1; x >= 0; --x) {
            const float z = row[x];
            dst[x] = 0;
            if (z <= 0) continue;
            const float exactDisparity = fb / z;
            const float projectorColumn = float(x) - exactDisparity;
            const bool shadowed = projectorColumn > minProjectorColumn + 0.5f;
            // Updated before the range test, so a surface too near to be read still casts a
            // shadow. With fb = 40000, a point at x = 300 and depth 1000 has column 260; a wall at
            // depth 4000 and x = 280 has column 270 and is hidden.
            minProjectorColumn = std::min(minProjectorColumn, projectorColumn);
            if (shadowed || z < p.minRange || z > p.maxRange) continue;
            const uint32_t pixel = uint32_t(y * in.width + x);
            const float incidence = in.incidence[pixel];
            if (incidence < p.grazingCut) continue;
            if (incidence < p.grazingSoft &&
                0.5f + 0.35f * dropout[x] < (p.grazingSoft - incidence) / (p.grazingSoft - p.grazingCut))
                continue;
            if (besideJump(in, x, y) && uniformNoise(seed, frame, pixel, kEdge) < p.edgeDropout) continue;
            const float disparity = exactDisparity + p.disparityNoise * error[x];
            // Rounds to whole subpixel steps: with fb = 40000, subpixel 8 and no noise, depth 3000
            // gives 107 steps and reads 2991.
            const int steps = int(disparity * p.subpixel + 0.5f);  // disparities here are well above 0
            if (steps <= 0) continue;
            const int measured = int(fb * p.subpixel / float(steps) + 0.5f);
            // Noise and rounding can push a depth out of range again.
            if (measured < p.minRange || measured > p.maxRange) continue;
            dst[x] = uint16_t(measured);
        }
    }
}

void applyIdealSensor(const SensorInput& in, uint16_t maxDepth, int rowBegin, int rowEnd, uint16_t* out) {
    for (int i = rowBegin * in.width; i < rowEnd * in.width; ++i) {
        const float z = std::round(in.depth[i]);
        // maxDepth itself already gives 0.
        out[i] = z > 0 && z < maxDepth ? uint16_t(z) : 0;
    }
}

}  // namespace scenes

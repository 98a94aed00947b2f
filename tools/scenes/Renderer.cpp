#include "Renderer.h"

#include "Body.h"
#include "Motion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scenes {

namespace {

SensorParams sensorFor(const Camera& camera, SensorParams p) {
    p.focalX = camera.focalX();
    return p;
}

}  // namespace

SensorParams Renderer::defaultSensor() { return sensorFor(Camera{}, SensorParams{}); }

Renderer::Renderer(const Scene& scene, int threads) : Renderer(scene, SensorParams{}, threads) {}

Renderer::Renderer(const Scene& scene, const SensorParams& sensor, int threads)
    : scene_(scene), sensor_(sensorFor(camera_, sensor), camera_.width, camera_.height), pool_(threads) {
    floorY_ = -scene_.sensorHeight;
    ceilingY_ = scene_.room.height - scene_.sensorHeight;
    lighting_.lamp = Vec3{0, ceilingY_ - 250, scene_.room.depth * 0.45f};
    lighting_.floorY = floorY_;

    for (const Box& b : scene_.boxes) {
        Primitive p = makeBox(Vec3{b.x, floorY_ + b.lift + b.height / 2, b.z}, yawFrame(b.yaw * kDegToRad),
                              Vec3{b.width / 2, b.height / 2, b.depth / 2});
        p.color = b.color;
        primitives_.push_back(p);
    }
    staticCount_ = primitives_.size();
    const size_t capacity = staticCount_ + scene_.persons.size() * kBodyPrimitiveCount;
    primitives_.reserve(capacity);
    everything_.resize(capacity);
    for (size_t i = 0; i < capacity; ++i) everything_[i] = uint16_t(i);
    skeletons_.resize(scene_.persons.size());
    screenRects_.resize(capacity);

    tilesX_ = (camera_.width + kTile - 1) / kTile;
    tilesY_ = (camera_.height + kTile - 1) / kTile;
    tileCapacity_ = std::max<size_t>(capacity - staticCount_, 1);
    tileLists_.resize(size_t(tilesX_) * tilesY_ * tileCapacity_);
    tileCounts_.resize(size_t(tilesX_) * tilesY_);

    for (int x = 0; x < camera_.width; ++x) rayX_.push_back(camera_.pixelRay(float(x), 0).x);
    for (int y = 0; y < camera_.height; ++y) rayY_.push_back(camera_.pixelRay(0, float(y)).y);
    const size_t pixels = size_t(camera_.width) * camera_.height;
    exactDepth_.resize(pixels);
    incidence_.resize(pixels);
    labels_.resize(pixels);

    backgroundDepth_.resize(pixels);
    backgroundIncidence_.resize(pixels);
    backgroundRgb_.resize(pixels * 3);
    backgroundIsFloor_.resize(pixels);
    auto background = [&](int begin, int end) { castBackgroundRows(begin, end); };
    pool_.run(camera_.height, 4, background);
}

void Renderer::placeBodies(double time) {
    primitives_.resize(staticCount_);
    for (size_t i = 0; i < scene_.persons.size(); ++i) {
        const Person& person = scene_.persons[i];
        skeletons_[i] = poseSkeleton(person, sampleMotion(person, time), floorY_);
        appendBodyPrimitives(person, skeletons_[i], uint8_t(i + 1), &primitives_);
    }
}

// Each body part goes into the list of every screen tile its bounding box may cover.
void Renderer::binPrimitives() {
    std::fill(tileCounts_.begin(), tileCounts_.end(), 0);
    const double fx = camera_.focalX(), fy = camera_.focalY();
    const double cx = camera_.width / 2, cy = camera_.height / 2;
    for (size_t i = staticCount_; i < primitives_.size(); ++i) {
        const Vec3 lo = primitives_[i].boxMin, hi = primitives_[i].boxMax;
        ScreenRect& rect = screenRects_[i];
        rect = ScreenRect{0, 0, camera_.width - 1, camera_.height - 1};
        if (hi.z <= 0) continue;
        if (lo.z > 1) {
            // x/z and y/z over the box are extreme at its corners.
            const double zn = lo.z, zf = hi.z;
            const double minX = std::min(lo.x / zn, lo.x / zf), maxX = std::max(hi.x / zn, hi.x / zf);
            const double minY = std::min(lo.y / zn, lo.y / zf), maxY = std::max(hi.y / zn, hi.y / zf);
            const double u0 = fx * minX + cx, u1 = fx * maxX + cx;
            const double v0 = cy - fy * maxY, v1 = cy - fy * minY;
            if (u1 < -1 || v1 < -1 || u0 > camera_.width || v0 > camera_.height) continue;
            rect.x0 = std::max(0, int(std::floor(u0)) - 1);
            rect.x1 = std::min(camera_.width - 1, int(std::ceil(u1)) + 1);
            rect.y0 = std::max(0, int(std::floor(v0)) - 1);
            rect.y1 = std::min(camera_.height - 1, int(std::ceil(v1)) + 1);
        }
        for (int ty = rect.y0 / kTile; ty <= rect.y1 / kTile; ++ty)
            for (int tx = rect.x0 / kTile; tx <= rect.x1 / kTile; ++tx) {
                const size_t tile = size_t(ty) * tilesX_ + tx;
                tileLists_[tile * tileCapacity_ + tileCounts_[tile]++] = uint16_t(i);
            }
    }
}

Renderer::RayHit Renderer::roomHit(Vec3 d) const {
    RayHit h;
    h.t = scene_.room.depth;
    h.normal = Vec3{0, 0, -1};
    h.surface = Surface::Wall;
    h.color = scene_.room.wall;
    if (d.y < 0 && floorY_ / d.y < h.t) {
        h.t = floorY_ / d.y;
        h.normal = Vec3{0, 1, 0};
        h.surface = Surface::Floor;
        h.color = scene_.room.floor;
    } else if (d.y > 0 && ceilingY_ / d.y < h.t) {
        h.t = ceilingY_ / d.y;
        h.normal = Vec3{0, -1, 0};
        h.surface = Surface::Ceiling;
        h.color = scene_.room.ceiling;
    }
    const float half = scene_.room.width / 2;
    if (d.x != 0 && half / std::fabs(d.x) < h.t) {
        h.t = half / std::fabs(d.x);
        h.normal = Vec3{d.x > 0 ? -1.0f : 1.0f, 0, 0};
        h.surface = Surface::Wall;
        h.color = scene_.room.wall;
    }
    return h;
}

Renderer::RayHit Renderer::nearest(Vec3 dir, const uint16_t* candidates, int count) const {
    RayHit best = roomHit(dir);
    Hit hit;
    for (int k = 0; k < count; ++k) {
        const Primitive& p = primitives_[candidates[k]];
        if (intersect(p, Vec3{}, dir, best.t, &hit)) {
            best.t = hit.t;
            best.normal = hit.normal;
            best.local = hit.local;
            best.primitive = &p;
            best.surface = p.surface;
            best.color = p.color;
        }
    }
    return best;
}

Rgb Renderer::shade(const RayHit& h, Vec3 dir) const {
    return shadeSurface(lighting_, h.primitive, h.surface, h.color, dir * h.t, h.normal, h.local, dir);
}

void Renderer::castBackgroundRows(int rowBegin, int rowEnd) {
    const int w = camera_.width;
    for (int y = rowBegin; y < rowEnd; ++y)
        for (int x = 0; x < w; ++x) {
            const Vec3 dir{rayX_[x], rayY_[y], 1.0f};
            const RayHit h = nearest(dir, everything_.data(), int(staticCount_));
            const size_t i = size_t(y) * w + x;
            backgroundDepth_[i] = h.t;
            backgroundIncidence_[i] = std::fabs(dot(h.normal, dir)) / length(dir);
            backgroundIsFloor_[i] = h.surface == Surface::Floor && !h.primitive;
            const Rgb c = shade(h, dir);
            backgroundRgb_[3 * i] = c.r;
            backgroundRgb_[3 * i + 1] = c.g;
            backgroundRgb_[3 * i + 2] = c.b;
        }
}

void Renderer::castRows(int rowBegin, int rowEnd, uint8_t* rgb) {
    const int w = camera_.width;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const uint16_t* rowTiles = tileLists_.data() + size_t(y / kTile) * tilesX_ * tileCapacity_;
        const uint16_t* rowCounts = tileCounts_.data() + size_t(y / kTile) * tilesX_;
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int tx = x0 / kTile;
            const int x1 = std::min(w, x0 + kTile);
            const size_t first = size_t(y) * w + x0, n = size_t(x1 - x0);
            if (rowCounts[tx] == 0) {  // nobody here: the room as rendered once
                std::memcpy(&exactDepth_[first], &backgroundDepth_[first], n * sizeof(float));
                std::memcpy(&incidence_[first], &backgroundIncidence_[first], n * sizeof(float));
                std::memset(&labels_[first], 0, n);
                if (rgb) std::memcpy(rgb + 3 * first, &backgroundRgb_[3 * first], 3 * n);
                continue;
            }
            const uint16_t* candidates = rowTiles + size_t(tx) * tileCapacity_;
            for (int x = x0; x < x1; ++x) castPixel(x, y, candidates, rowCounts[tx], rgb);
        }
    }
}

void Renderer::castPixel(int x, int y, const uint16_t* candidates, int count, uint8_t* rgb) {
    const size_t i = size_t(y) * camera_.width + x;
    const Vec3 dir{rayX_[x], rayY_[y], 1.0f};
    float t = backgroundDepth_[i];
    const Primitive* nearest = nullptr;
    Hit hit, best;
    for (int k = 0; k < count; ++k) {
        const ScreenRect& r = screenRects_[candidates[k]];
        if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) continue;
        const Primitive& p = primitives_[candidates[k]];
        if (intersect(p, Vec3{}, dir, t, &hit)) {
            t = hit.t;
            best = hit;
            nearest = &p;
        }
    }
    exactDepth_[i] = t;
    if (!nearest) {
        incidence_[i] = backgroundIncidence_[i];
        labels_[i] = 0;
        if (rgb) std::memcpy(rgb + 3 * i, &backgroundRgb_[3 * i], 3);
        return;
    }
    incidence_[i] = std::fabs(dot(best.normal, dir)) / length(dir);
    labels_[i] = nearest->owner;
    if (rgb) {
        RayHit h;
        h.t = t;
        h.normal = best.normal;
        h.local = best.local;
        h.primitive = nearest;
        h.surface = nearest->surface;
        h.color = nearest->color;
        const Rgb c = shade(h, dir);
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
}

// A soft dark patch on the floor around each person's feet, as the room's light casts it.
void Renderer::shadeFloorUnderBodies(uint8_t* rgb) const {
    const double fx = camera_.focalX(), fy = camera_.focalY();
    for (size_t p = 0; p < skeletons_.size(); ++p) {
        const Vec3* j = skeletons_[p].joints;
        const Vec3 centre = (j[kLeftFoot] + j[kRightFoot]) * 0.5f;
        const float radius = 0.22f * scene_.persons[p].height;
        const float zNear = centre.z - radius, zFar = centre.z + radius;
        if (zNear <= 100) continue;
        const int x0 = std::max(0, int(fx * std::min((centre.x - radius) / zNear, (centre.x - radius) / zFar) + camera_.width / 2) - 1);
        const int x1 = std::min(camera_.width - 1, int(fx * std::max((centre.x + radius) / zNear, (centre.x + radius) / zFar) + camera_.width / 2) + 1);
        const int y0 = std::max(0, int(camera_.height / 2 - fy * floorY_ / zFar) - 1);
        const int y1 = std::min(camera_.height - 1, int(camera_.height / 2 - fy * floorY_ / zNear) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = size_t(y) * camera_.width + x;
                if (!backgroundIsFloor_[i] || labels_[i]) continue;
                const Vec3 point = Vec3{rayX_[x], rayY_[y], 1.0f} * exactDepth_[i];
                const float dx = (point.x - centre.x) / radius, dz = (point.z - centre.z) / (0.8f * radius);
                const float d2 = dx * dx + dz * dz;
                if (d2 >= 1) continue;
                const float k = 1 - 0.55f * (1 - d2) * (1 - d2);
                for (int c = 0; c < 3; ++c) rgb[3 * i + c] = uint8_t(rgb[3 * i + c] * k);
            }
    }
}

void Renderer::fillTruth(int index, const uint16_t* depth, TruthFrame* truth) {
    truth->frameId = index + 1;
    truth->timestampUs = uint64_t(index) * uint64_t(1000000 / kFramesPerSecond);
    truth->persons.resize(scene_.persons.size());
    const int count = int(primitives_.size());
    for (size_t p = 0; p < scene_.persons.size(); ++p) {
        PersonTruth& pt = truth->persons[p];
        pt.id = int(p + 1);
        pt.visiblePixels = 0;
        const Skeleton& k = skeletons_[p];
        for (int j = 0; j < kJointCount; ++j) {
            JointTruth& jt = pt.joints[j];
            jt.real = k.joints[j];
            jt.projective = camera_.toProjective(jt.real);
            const bool inside = jt.real.z > 0 && jt.projective.x >= -0.5f && jt.projective.x < camera_.width - 0.5f &&
                                jt.projective.y >= -0.5f && jt.projective.y < camera_.height - 0.5f;
            if (!inside) {
                jt.visible = false;
                continue;
            }
            const Vec3 dir = jt.real * (1.0f / jt.real.z);
            const RayHit h = nearest(dir, everything_.data(), count);
            jt.visible = h.t >= jt.real.z - k.jointRadius[j] - 20.0f;
        }
    }
    const size_t pixels = size_t(camera_.width) * camera_.height;
    for (size_t i = 0; i < pixels; ++i)
        if (labels_[i] && depth[i]) ++truth->persons[labels_[i] - 1].visiblePixels;
}

bool Renderer::renderFrame(int index, uint16_t* depth, uint8_t* rgb, TruthFrame* truth, uint8_t* labels) {
    if (index < 0 || index >= scene_.frames || !depth) return false;
    placeBodies(double(index) / kFramesPerSecond);
    binPrimitives();
    auto cast = [&](int begin, int end) { castRows(begin, end, rgb); };
    pool_.run(camera_.height, 4, cast);

    const SensorInput input{camera_.width, camera_.height, exactDepth_.data(), incidence_.data()};
    sensor_.beginFrame(scene_.seed, uint32_t(index));
    auto sense = [&](int begin, int end) {
        if (scene_.sensorModel == SensorModelKind::Ideal)
            applyIdealSensor(input, kMaxDepth, begin, end, depth);
        else
            sensor_.apply(input, begin, end, depth);
    };
    pool_.run(camera_.height, 8, sense);

    if (rgb) shadeFloorUnderBodies(rgb);
    if (truth) fillTruth(index, depth, truth);
    if (labels) std::memcpy(labels, labels_.data(), labels_.size());
    return true;
}

}  // namespace scenes

/*
 * The constructor casts the room and fixed furniture once into the background arrays. For each
 * frame, renderFrame replaces the moving tail of primitives_, sorts it and bins it into screen
 * tiles, then casts rows on the worker pool into exactDepth_, incidence_ and labels_. The sensor
 * step turns these into the caller's depth, after which floor shading, mirroring and truth follow
 * in an order that matters, because mirroring changes labels_ in place. All this working state
 * belongs to the object, so one Renderer can render only one frame at a time.
 */
#include "Renderer.h"

#include "Body.h"
#include "Furniture.h"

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

// Members are built in the order the header declares them, so camera_ is ready when sensor_ is set
// up from it. Moving camera_ below sensor_ would break this.
Renderer::Renderer(const Scene& scene, const SensorParams& sensor, int threads)
    : scene_(scene), sensor_(sensorFor(camera_, sensor), camera_.width, camera_.height), pool_(threads) {
    // The sensor is the origin of the level frame. With the sensor at 1000 in a room 2700 high,
    // the floor lies at -1000, the ceiling at 1700 and the lamp at 1450.
    floorY_ = -scene_.sensorHeight;
    ceilingY_ = scene_.room.height - scene_.sensorHeight;
    lighting_.lamp = Vec3{0, ceilingY_ - 250, scene_.room.depth * 0.45f};
    lighting_.floorY = floorY_;
    const float pitch = scene_.sensorPitch * kDegToRad;
    // The third axis is the viewing direction; its y is negative for a positive pitch, which tilts
    // the view towards the floor.
    view_ = Frame3{{1, 0, 0}, {0, std::cos(pitch), std::sin(pitch)}, {0, -std::sin(pitch), std::cos(pitch)}};

    // Carried boxes are left out of the fixed part, because placeBodies adds them at their place
    // in each frame; otherwise they would be baked into the background as well.
    for (size_t i = 0; i < scene_.boxes.size(); ++i)
        if (!isCarried(scene_, i)) primitives_.push_back(boxPrimitive(scene_.boxes[i], BoxPlacement::of(scene_.boxes[i]), floorY_));
    for (const Furniture& f : scene_.furniture) appendFurniture(f, floorY_, &primitives_);
    staticCount_ = primitives_.size();
    // Room for the fixed part, every body and every box, so the per-frame arrays need not grow. It
    // relies on there being no more carries than boxes, as placeBodies adds one part per carry.
    // Indices are stored as uint16_t, so the total must also fit in that type.
    const size_t capacity = staticCount_ + scene_.persons.size() * kBodyPrimitiveCount + scene_.boxes.size();
    primitives_.reserve(capacity);
    everything_.resize(capacity);
    for (size_t i = 0; i < capacity; ++i) everything_[i] = uint16_t(i);
    reach_.resize(capacity);

    // Rounds up so that a partial tile at the edge is counted: a width of 644 would give 81 tiles
    // of 8.
    tilesX_ = (camera_.width + kTile - 1) / kTile;
    tilesY_ = (camera_.height + kTile - 1) / kTile;
    // One tile can hold every moving part, which is why binPrimitives appends without a bounds
    // check. At least 1 keeps the lists from being empty in a scene where nothing moves.
    tileCapacity_ = std::max<size_t>(capacity - staticCount_, 1);
    tileLists_.resize(size_t(tilesX_) * tilesY_ * tileCapacity_);
    tileCounts_.resize(size_t(tilesX_) * tilesY_);

    // A ray's x depends only on the column and its y only on the row, so two short tables replace
    // one entry per pixel.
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
    // Has to come last: the cast reads the fixed primitives, the lighting, the view and the ray
    // tables, and writes into the arrays sized above.
    pool_.run(camera_.height, 4, background);
}

void Renderer::placeBodies(double time) {
    // Drops the previous frame's moving parts and keeps the fixed ones, whose indices stay valid
    // for the whole life of the object.
    primitives_.resize(staticCount_);
    poseEveryone(scene_, time, floorY_, &posed_);
    // Owners count from 1 because label 0 means room or furniture; fillTruth subtracts the 1
    // again. The uint8_t limits this to 255 persons.
    for (size_t i = 0; i < scene_.persons.size(); ++i)
        appendBodyPrimitives(scene_.persons[i], posed_.skeletons[i], uint8_t(i + 1), &primitives_);
    for (size_t c = 0; c < scene_.carries.size(); ++c) {
        const Box& box = scene_.boxes[scene_.carries[c].box];
        primitives_.push_back(boxPrimitive(box, posed_.carries[c].box, floorY_));
    }
}

// The pixels the box lo..hi (level frame) may cover: its corners projected; all of the
// image when the box reaches behind the sensor, x0 > x1 when it is out of view.
Renderer::ScreenRect Renderer::screenRect(Vec3 lo, Vec3 hi) const {
    const ScreenRect all{0, 0, camera_.width - 1, camera_.height - 1};
    const double fx = camera_.focalX(), fy = camera_.focalY();
    const double cx = camera_.width / 2, cy = camera_.height / 2;
    double u0 = 1e30, u1 = -1e30, v0 = 1e30, v1 = -1e30;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 c = view_.toLocal(Vec3{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
        // A corner this close to the sensor plane, or behind it, has no usable projection: the
        // division would blow up or flip sides. The whole image is the cautious answer.
        if (c.z <= 1) return all;
        // v is subtracted because y points up while image rows count downwards.
        const double u = fx * c.x / c.z + cx, v = cy - fy * c.y / c.z;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    // The inverted rectangle makes loops over it run zero times and is what binPrimitives tests
    // for.
    if (u1 < -1 || v1 < -1 || u0 > camera_.width || v0 > camera_.height) return ScreenRect{1, 1, 0, 0};
    // One extra pixel on each side allows for rounding: u from 10.4 to 20.2 gives columns 9 to 22.
    return ScreenRect{std::max(0, int(std::floor(u0)) - 1), std::max(0, int(std::floor(v0)) - 1),
                      std::min(camera_.width - 1, int(std::ceil(u1)) + 1), std::min(camera_.height - 1, int(std::ceil(v1)) + 1)};
}

// Each moving part goes into the list of every screen tile its bounding box may cover,
// nearest first: a pixel stops looking once a hit is nearer than the next part can be.
void Renderer::binPrimitives() {
    std::fill(tileCounts_.begin(), tileCounts_.end(), 0);
    for (size_t i = staticCount_; i < primitives_.size(); ++i) {
        const Primitive& p = primitives_[i];
        // A lower bound on the depth of any hit: a part centred at 2000 with a bounding radius of
        // 150 cannot be hit before 1850. It compares directly with ray distances, because pixelDir
        // has z = 1 in the sensor's frame and so t is the depth.
        primitives_[i].nearest = view_.toLocal(p.boundCentre).z - p.boundRadius;
    }
    // Sorting has to precede the binning, since the tiles store indices. Filling them in index
    // order then leaves each tile's list nearest first without sorting it separately. The fixed
    // part is not touched.
    std::sort(primitives_.begin() + long(staticCount_), primitives_.end(),
              [](const Primitive& a, const Primitive& b) { return a.nearest < b.nearest; });
    for (size_t i = staticCount_; i < primitives_.size(); ++i) {
        const ScreenRect rect = screenRect(primitives_[i].boxMin, primitives_[i].boxMax);
        // Stored under the sorted index, so that castPixel can reject a part without loading the
        // much larger primitive.
        reach_[i] = Reach{rect, primitives_[i].nearest};
        if (rect.x0 > rect.x1) continue;
        for (int ty = rect.y0 / kTile; ty <= rect.y1 / kTile; ++ty)
            for (int tx = rect.x0 / kTile; tx <= rect.x1 / kTile; ++tx) {
                const size_t tile = size_t(ty) * tilesX_ + tx;
                // Each tile owns a fixed slice of the list: with a capacity of 40, tile 5 starts
                // at entry 200. Only the counts are cleared per frame; entries beyond them are
                // stale.
                tileLists_[tile * tileCapacity_ + tileCounts_[tile]++] = uint16_t(i);
            }
    }
}

// The back wall sets the first limit, and another plane replaces it only when strictly nearer, so
// a ray always gets a surface. The sign of d.y decides between floor and ceiling and keeps zero
// out of the division. With the floor at -1000 and d.y = -0.5, the floor is met at t = 2000.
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

// Starts from the room and passes the best distance so far as the limit of each test, so
// candidates may come in any order. The result points into primitives_ and is good only until
// placeBodies or the sort changes that array.
Renderer::RayHit Renderer::nearest(Vec3 dir, const uint16_t* candidates, int count) const {
    RayHit best = roomHit(dir);
    Hit hit;
    for (int k = 0; k < count; ++k) {
        const Primitive& p = primitives_[candidates[k]];
        if (intersect(p, dir, best.t, &hit)) {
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
            const Vec3 dir = pixelDir(x, y);
            const RayHit h = nearest(dir, everything_.data(), int(staticCount_));
            const size_t i = size_t(y) * w + x;
            backgroundDepth_[i] = h.t;
            // The cosine of the angle between ray and normal: 1 when seen face on, near 0 when
            // grazing. Pixel rays are not unit length, hence the division.
            backgroundIncidence_[i] = std::fabs(dot(h.normal, dir)) / length(dir);
            // Marks bare floor only, not furniture, so that shadeFloorUnderBodies darkens nothing
            // else.
            backgroundIsFloor_[i] = h.surface == Surface::Floor && !h.primitive;
            const Rgb c = shade(h, dir);
            backgroundRgb_[3 * i] = c.r;
            backgroundRgb_[3 * i + 1] = c.g;
            backgroundRgb_[3 * i + 2] = c.b;
        }
}

// Writes only to its own rows, so calls for separate row ranges can run at the same time. A range
// may begin or end in the middle of a tile, because the tile row is looked up afresh for each y.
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
    const Vec3 dir = pixelDir(x, y);
    // Starting from the background depth means a body behind furniture or a wall never wins, and
    // the fixed parts need no second test.
    float t = backgroundDepth_[i];
    const Primitive* nearest = nullptr;
    Hit hit, best;
    for (int k = 0; k < count; ++k) {
        const Reach& reach = reach_[candidates[k]];
        // Valid only because the list is sorted by `nearest`: no later part can begin closer than
        // this one.
        if (reach.nearest >= t) break;
        const ScreenRect& r = reach.rect;
        // A tile is listed as soon as a part's rectangle touches it, so many of its pixels may
        // still lie outside that rectangle.
        if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) continue;
        const Primitive& p = primitives_[candidates[k]];
        if (intersect(p, dir, t, &hit)) {
            t = hit.t;
            best = hit;
            nearest = &p;
        }
    }
    exactDepth_[i] = t;
    // `best` has been filled only if `nearest` is set, so the background case must leave before it
    // is read.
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
    for (size_t p = 0; p < posed_.skeletons.size(); ++p) {
        const Vec3* j = posed_.skeletons[p].joints;
        Vec3 centre = (j[kLeftFoot] + j[kRightFoot]) * 0.5f;
        centre.y = floorY_;
        // A person of 1800 gets a radius of 396 mm across and, with the 0.8 below, about 317 mm in
        // depth.
        const float radius = 0.22f * scene_.persons[p].height;
        const ScreenRect r = screenRect(centre - Vec3{radius, 0, radius}, centre + Vec3{radius, 0, radius});
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) {
                const size_t i = size_t(y) * camera_.width + x;
                // Skips furniture, walls and pixels covered by a person, so the patch lies behind
                // the body and not on it.
                if (!backgroundIsFloor_[i] || labels_[i]) continue;
                const Vec3 point = pixelDir(x, y) * exactDepth_[i];
                const float dx = (point.x - centre.x) / radius, dz = (point.z - centre.z) / (0.8f * radius);
                const float d2 = dx * dx + dz * dz;
                if (d2 >= 1) continue;
                // Darkest in the middle and fading smoothly to nothing: the factor is 0.45 at the
                // centre, about 0.86 at d2 = 0.5 and 1 at the rim. Where two persons' patches
                // overlap, the factors multiply.
                const float k = 1 - 0.55f * (1 - d2) * (1 - d2);
                for (int c = 0; c < 3; ++c) rgb[3 * i + c] = uint8_t(rgb[3 * i + c] * k);
            }
    }
}

// Whether the sensor sees the joint at real (sensor frame): the ray through it and most
// of the rays around it at a fraction of its radius show either nothing nearer than the
// body's surface in front of the joint, or the same person's surface within the joint's
// reach (scaled by kReachSlack). Furniture, another person or a distant part of the same
// body in front hides it.
bool Renderer::jointShows(Vec3 real, uint8_t owner, float radius, float reach) const {
    constexpr float kSurfaceSlackMm = 20;  // in front of the body surface before the joint
    constexpr float kReachSlack = 1.25f;
    constexpr float kAroundFraction = 0.5f;  // of the radius, where the rays around it pass
    constexpr int kNeeded = 3;               // of the five rays, the one through the joint among them
    const float around = kAroundFraction * radius;
    const Vec3 offsets[5] = {{0, 0, 0}, {around, 0, 0}, {-around, 0, 0}, {0, around, 0}, {0, -around, 0}};
    // A joint with a reach of 100 accepts its owner's surface up to 145 mm away.
    const float allowed = kReachSlack * reach + kSurfaceSlackMm;
    int shown = 0;
    for (const Vec3& o : offsets) {
        const Vec3 target = real + o;
        // Scaled to z = 1 so that the hit's t is a depth comparable with target.z. This needs
        // target.z above zero, which fillTruth makes sure of before calling.
        const Vec3 dir = target * (1.0f / target.z);
        // Tests all primitives instead of the tile lists, because those belong to whole pixels and
        // this ray passes between them.
        const RayHit h = nearest(view_.toScene(dir), everything_.data(), int(primitives_.size()));
        // For a target at depth 2000 with radius 60, a first hit at 1920 or farther leaves it
        // uncovered.
        const bool uncovered = h.t >= target.z - radius - kSurfaceSlackMm;
        const bool ownNearby = h.primitive && h.primitive->owner == owner && length(dir * h.t - real) <= allowed;
        const bool shows = uncovered || ownNearby;
        // The address comparison picks out the first offset, the ray through the joint itself;
        // without it the other four rays could not make the joint visible.
        if (!shows && &o == offsets) return false;  // its own pixel is covered
        shown += shows;
    }
    return shown >= kNeeded;
}

void Renderer::fillTruth(int index, const uint16_t* depth, TruthFrame* truth) {
    truth->frameId = index + 1;
    truth->timestampUs = uint64_t(index) * uint64_t(1000000 / kFramesPerSecond);
    truth->persons.resize(scene_.persons.size());
    for (size_t p = 0; p < scene_.persons.size(); ++p) {
        PersonTruth& pt = truth->persons[p];
        pt.id = int(p + 1);
        pt.visiblePixels = 0;
        const Skeleton& k = posed_.skeletons[p];
        for (int j = 0; j < kJointCount; ++j) {
            JointTruth& jt = pt.joints[j];
            // `real` and `projective` stay unmirrored for the visibility test below, since the
            // primitives are never mirrored; only the values handed out are changed.
            const Vec3 real = view_.toLocal(k.joints[j]);
            const Vec3 projective = camera_.toProjective(real);
            jt.real = real;
            jt.projective = projective;
            if (scene_.mirror) {
                // Where a client of the mirrored stream finds the joint, in its coordinates.
                jt.real = camera_.toRealWorld(Vec3{float(camera_.width - 1) - projective.x, projective.y, projective.z});
                jt.projective = camera_.toProjective(jt.real);
            }
            // Pixel centres lie at whole numbers, so the image extends half a pixel beyond the
            // first and last ones.
            const bool inside = real.z > 0 && projective.x >= -0.5f && projective.x < camera_.width - 0.5f &&
                                projective.y >= -0.5f && projective.y < camera_.height - 0.5f;
            if (!inside) {
                jt.visible = false;
                continue;
            }
            jt.visible = jointShows(real, uint8_t(p + 1), k.jointRadius[j], k.jointReach[j]);
        }
    }
    const size_t pixels = size_t(camera_.width) * camera_.height;
    // Counts only pixels where the sensor has a reading. Both arrays have been mirrored by now, or
    // neither has, so the same index means the same pixel.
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
    // Given the scene's seed and the frame index before any rows are sensed, so the noise does not
    // depend on which frames were rendered earlier.
    sensor_.beginFrame(scene_.seed, uint32_t(index));
    auto sense = [&](int begin, int end) {
        if (scene_.sensorModel == SensorModelKind::Ideal)
            applyIdealSensor(input, kMaxDepth, begin, end, depth);
        else
            sensor_.apply(input, begin, end, depth);
    };
    pool_.run(camera_.height, 8, sense);

    // Must come before mirrorFrame, as it matches labels_ and rgb against the unmirrored
    // background and exact depth.
    if (rgb) shadeFloorUnderBodies(rgb);
    // Cleared before fillTruth, so that visiblePixels comes out as 0 in blank frames.
    if (index < scene_.blankFrames) std::fill(depth, depth + exactDepth_.size(), 0);
    if (scene_.mirror) mirrorFrame(depth, rgb);
    if (truth) fillTruth(index, depth, truth);
    // Must follow fillTruth, which would otherwise set the joints' visibility again.
    if (index < scene_.blankFrames) blankFrame(rgb, truth);
    // Copied after mirroring so that labels line up with the depth handed out. Blank frames keep
    // their labels.
    if (labels) std::memcpy(labels, labels_.data(), labels_.size());
    return true;
}

// A sensor's first frames: no reading, a black image, nothing visible.
void Renderer::blankFrame(uint8_t* rgb, TruthFrame* truth) const {
    if (rgb) std::fill(rgb, rgb + 3 * exactDepth_.size(), 0);
    if (!truth) return;
    for (PersonTruth& p : truth->persons)
        for (JointTruth& j : p.joints) j.visible = false;
}

// The depth node's mirror: every row reversed, as the sensor hands it out (the
// projector's shadow ends up on the right of edges). Truth follows in fillTruth.
void Renderer::mirrorFrame(uint16_t* depth, uint8_t* rgb) {
    const int w = camera_.width;
    for (int y = 0; y < camera_.height; ++y) {
        const size_t row = size_t(y) * w;
        std::reverse(depth + row, depth + row + w);
        // Reversed in place, while exactDepth_ and incidence_ keep the unmirrored order; the next
        // frame's cast overwrites all three.
        std::reverse(labels_.begin() + row, labels_.begin() + row + w);
        if (!rgb) continue;
        // Swaps whole pixels but keeps the channel order within each; reversing the bytes of a row
        // would exchange red and blue. The middle column of an odd width stays put.
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c) std::swap(rgb[3 * (row + x) + c], rgb[3 * (row + w - 1 - x) + c]);
    }
}

}  // namespace scenes

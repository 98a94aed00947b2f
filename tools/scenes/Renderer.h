#pragma once
// Renders a scene frame by frame: exact geometry by ray casting, then the sensor
// model for depth, lit colours for the camera image, and the ground truth.
//
//     scenes::Scene scene;
//     std::string err;
//     if (!scenes::loadSceneFile("walk_in.scene", &scene, &err)) puts(err.c_str());
//     scenes::Renderer r(scene);
//     std::vector<uint16_t> depth(r.width() * r.height());
//     scenes::TruthFrame truth;
//     for (int i = 0; i < r.frameCount(); ++i) r.renderFrame(i, depth.data(), nullptr, &truth);
#include "Camera.h"
#include "GroundTruth.h"
#include "Posing.h"
#include "Scene.h"
#include "SensorModel.h"
#include "Shading.h"
#include "WorkerPool.h"

#include <cstdint>
#include <vector>

namespace scenes {

class Renderer {
public:
    static constexpr uint16_t kMaxDepth = 10000;  // the recorded device's largest depth, mm

    // threads <= 0: one per core (at most 8). Output does not depend on the thread count.
    explicit Renderer(const Scene& scene, int threads = 0);
    // The same with other sensor characteristics (focalX is always the camera's).
    Renderer(const Scene& scene, const SensorParams& sensor, int threads = 0);
    static SensorParams defaultSensor();

    int frameCount() const { return scene_.frames; }
    int width() const { return camera_.width; }
    int height() const { return camera_.height; }
    const Camera& camera() const { return camera_; }
    const SensorParams& sensor() const { return sensor_.params(); }
    const Scene& scene() const { return scene_; }

    // Frame index 0..frameCount()-1 (its OpenNI frame id is index + 1).
    // depth: width*height mm, required. rgb: width*height*3 or null. truth: or null; its
    // projective coordinates come from camera(). labels: width*height or null, the id of
    // the person whose surface each pixel shows (0: room or furniture), whether or not
    // the sensor has a reading there. False (and nothing written) for a bad index.
    bool renderFrame(int index, uint16_t* depth, uint8_t* rgb, TruthFrame* truth, uint8_t* labels = nullptr);

private:
    struct ScreenRect { int x0, y0, x1, y1; };  // pixels a primitive may cover, inclusive
    struct RayHit {
        float t = 0;
        Vec3 normal, local;
        const Primitive* primitive = nullptr;  // null: the room itself
        Surface surface = Surface::Plain;
        Rgb color;
    };

    Vec3 pixelDir(int x, int y) const { return view_.toScene(Vec3{rayX_[x], rayY_[y], 1.0f}); }
    ScreenRect screenRect(Vec3 lo, Vec3 hi) const;
    void placeBodies(double time);
    void binPrimitives();
    void castBackgroundRows(int rowBegin, int rowEnd);
    void castRows(int rowBegin, int rowEnd, uint8_t* rgb);
    void castPixel(int x, int y, const uint16_t* candidates, int count, uint8_t* rgb);
    RayHit nearest(Vec3 dir, const uint16_t* candidates, int count) const;
    RayHit roomHit(Vec3 dir) const;
    Rgb shade(const RayHit& hit, Vec3 dir) const;
    bool jointShows(Vec3 real, uint8_t owner, float radius, float reach) const;
    void fillTruth(int index, const uint16_t* depth, TruthFrame* truth);
    void shadeFloorUnderBodies(uint8_t* rgb) const;
    void blankFrame(uint8_t* rgb, TruthFrame* truth) const;
    void mirrorFrame(uint16_t* depth, uint8_t* rgb);

    Scene scene_;
    Camera camera_;
    SensorModel sensor_;
    Lighting lighting_;
    float floorY_ = 0, ceilingY_ = 0;
    // The sensor's axes in the room's level frame (pitched down about x); the scene is
    // built in the level frame, depth and truth are in the sensor's own frame.
    Frame3 view_;
    WorkerPool pool_;

    std::vector<Primitive> primitives_;  // furniture first, then this frame's bodies
    size_t staticCount_ = 0;
    PosedScene posed_;
    std::vector<uint16_t> everything_;   // indices of all primitives

    // The room and its furniture never move: rendered once.
    std::vector<float> backgroundDepth_, backgroundIncidence_;
    std::vector<uint8_t> backgroundRgb_;
    std::vector<uint8_t> backgroundIsFloor_;

    static constexpr int kTile = 8;  // bodies are binned into screen tiles of this size
    int tilesX_ = 0, tilesY_ = 0;
    size_t tileCapacity_ = 0;
    std::vector<uint16_t> tileLists_;
    std::vector<uint16_t> tileCounts_;
    // What a pixel checks before testing a moving part, kept small and together.
    struct Reach {
        ScreenRect rect;
        float nearest;
    };
    std::vector<Reach> reach_;

    std::vector<float> rayX_, rayY_;  // pixel rays: (rayX_[x], rayY_[y], 1)
    std::vector<float> exactDepth_, incidence_;
    std::vector<uint8_t> labels_;
};

}  // namespace scenes

// scenegen <scene file> <out.oni> <out.truth>: renders a scene into an OpenNI
// recording and writes its ground truth beside it.
// scenegen --random <seed> [--duration <s>] <out.scene>: writes a scene file drawn from the seed.
#include "GroundTruth.h"
#include "OniRecorder.h"
#include "RandomScene.h"
#include "Renderer.h"
#include "Scene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reports the error and deletes both outputs, so that a failed run leaves no half-written
// recording or truth behind. The result is the exit code, which lets main return it directly.
int failWith(const std::string& message, const std::string& oni, const std::string& truth) {
    std::fprintf(stderr, "scenegen: %s\n", message.c_str());
    std::remove(oni.c_str());
    std::remove(truth.c_str());
    return 1;
}

// Replaces the renderer's projective coordinates by OpenNI's own conversion on the
// recorded depth node, so that they match what clients compute on playback.
bool projectThroughOpenNI(scenes::OniRecorder& recorder, scenes::TruthFrame& truth, std::vector<float>& world,
                          std::vector<float>& projective, std::string* error) {
    // The caller owns both buffers and passes them in again for each frame, which saves allocating
    // them anew.
    world.clear();
    for (const scenes::PersonTruth& p : truth.persons)
        for (const scenes::JointTruth& j : p.joints) world.insert(world.end(), {j.real.x, j.real.y, j.real.z});
    projective.resize(world.size());
    // One call converts all joints of the frame. If it fails, truth still holds the renderer's
    // coordinates.
    if (!recorder.realWorldToProjective(world.data(), int(world.size() / 3), projective.data(), error)) return false;
    // Must visit persons and joints in the same order as the loop that filled world, since only
    // the position in the array ties a result to its joint.
    size_t k = 0;
    for (scenes::PersonTruth& p : truth.persons)
        for (scenes::JointTruth& j : p.joints) {
            j.projective = scenes::Vec3{projective[k], projective[k + 1], projective[k + 2]};
            k += 3;
        }
    return true;
}

constexpr const char* kUsage =
    "usage: scenegen <scene file> <out.oni> <out.truth>\n"
    "       scenegen --random <seed> [--duration <s>] <out.scene>\n";

// Accepts text only if all of it is a number within [lo, hi]; on failure *out keeps its value.
bool parseWhole(const char* text, double lo, double hi, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // end == text means no number was found, and a character left at end means trailing text, as
    // in "12abc". The range test is negated so that NaN, which fails every comparison, is rejected
    // too.
    if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

int writeRandomScene(int argc, char** argv) {
    double seed = 0, duration = scenes::kRandomSceneSeconds;
    // Six arguments are the program, --random, the seed, --duration, its value and the path;
    // without the option there are four. The path comes last in both forms.
    const bool withDuration = argc == 6 && std::string(argv[3]) == "--duration";
    if (argc != 4 && !withDuration) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The range check comes first, so the cast cannot overflow. The comparison then refuses
    // fractions: 1.5 is cut to 1, which differs from 1.5.
    if (!parseWhole(argv[2], 0, 4294967295.0, &seed) || seed != double(uint32_t(seed))) {
        std::fprintf(stderr, "scenegen: the seed must be a whole number from 0 to 4294967295, not '%s'\n", argv[2]);
        return 2;
    }
    if (withDuration && !parseWhole(argv[4], 3, 600, &duration)) {
        std::fprintf(stderr, "scenegen: the duration must be a number of seconds from 3 to 600, not '%s'\n", argv[4]);
        return 2;
    }
    const std::string path = argv[argc - 1];
    const std::string text = scenes::randomSceneText(uint32_t(seed), duration);
    std::ofstream out(path, std::ios::binary);
    // Flushing here brings out write errors, such as a full disk, while they can still be
    // reported; the stream's destructor would drop them.
    if (!(out << text) || !out.flush()) {
        std::fprintf(stderr, "scenegen: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the argument count, because "--random <seed> <out.scene>" also makes argc 4
    // and would pass for a scene to render.
    if (argc >= 2 && std::string(argv[1]) == "--random") return writeRandomScene(argc, argv);
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string scenePath = argv[1], oniPath = argv[2], truthPath = argv[3];
    const auto start = std::chrono::steady_clock::now();

    scenes::Scene scene;
    std::string error;
    if (!scenes::loadSceneFile(scenePath, &scene, &error)) {
        std::fprintf(stderr, "scenegen: %s\n", error.c_str());
        return 1;
    }
    scenes::Renderer renderer(scene);
    scenes::OniRecorder::Options options;
    options.width = renderer.width();
    options.height = renderer.height();
    options.fps = scenes::kFramesPerSecond;
    options.maxDepth = scenes::Renderer::kMaxDepth;
    options.fovH = renderer.camera().fovH;
    options.fovV = renderer.camera().fovV;
    options.mirror = scene.mirror;
    auto recorder = scenes::OniRecorder::open(oniPath, options, &error);
    if (!recorder) return failWith(error, oniPath, truthPath);
    std::FILE* truthFile = std::fopen(truthPath.c_str(), "w");
    if (!truthFile) return failWith("cannot write " + truthPath, oniPath, truthPath);

    const size_t pixels = size_t(renderer.width()) * renderer.height();
    std::vector<uint16_t> depth(pixels);
    std::vector<uint8_t> rgb(pixels * 3);
    std::vector<float> world, projective;
    scenes::TruthFrame truth;
    bool ok = scenes::writeTruthHeader(truthFile, scene.name, scene.frames, int(scene.persons.size()));
    for (int i = 0; ok && i < renderer.frameCount(); ++i) {
        // The order matters: renderFrame fills truth, and projectThroughOpenNI then replaces its
        // projective coordinates before they are saved below. The first step that fails skips the
        // others, so its message stays in error.
        ok = renderer.renderFrame(i, depth.data(), rgb.data(), &truth) &&
             projectThroughOpenNI(*recorder, truth, world, projective, &error) &&
             recorder->writeFrame(depth.data(), rgb.data(), &error);
        if (ok && !scenes::writeTruthFrame(truthFile, truth)) {
            error = "cannot write " + truthPath;
            ok = false;
        }
    }
    // fclose stands first in the condition so that the file is closed even after a failure. It can
    // also reveal a failed write of buffered data, but that message must not replace an earlier
    // one.
    if (std::fclose(truthFile) != 0 && ok) {
        error = "cannot write " + truthPath;
        ok = false;
    }
    // The recording counts as good only once it has closed without an error.
    if (ok) ok = recorder->close(&error);
    if (!ok) return failWith(error, oniPath, truthPath);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("scenegen: %s: %d frames, %zu persons, %.1f s\n", scene.name.c_str(), scene.frames,
                scene.persons.size(), seconds);
    return 0;
}

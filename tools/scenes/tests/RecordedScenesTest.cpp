// The recordings the build generates, played back through OpenNI, against their
// ground truth and against the renderer; and the generator as a program.
#include "GroundTruth.h"
#include "OniPlayback.h"
#include "RandomScene.h"
#include "Renderer.h"
#include "ShellQuote.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using scenes::testing::OniPlayback;

// Gives an empty string when the variable is unset, because building a std::string from a null
// pointer is undefined. Paths then begin at the root, as in "/wave.oni", so EverySceneIsGenerated
// asserts on the empty result first.
std::string scenesDir() {
    const char* dir = std::getenv("HP_SCENES_DIR");
    return dir ? dir : "";
}

// Lists the scenes from the source directory, not from the generated output, so a scene that was
// never generated still shows up as missing. An unreadable directory yields an empty list; the
// fixed names in EverySceneIsGenerated catch that.
std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    if (DIR* d = opendir(SCENES_SOURCE_DIR)) {
        while (dirent* e = readdir(d)) {
            const std::string f = e->d_name;
            // The suffix has 6 characters: "crowd.scene" has 11, so the comparison starts at 5 and
            // "crowd" is kept. Requiring more than 6 skips a file called just ".scene" and keeps
            // the subtraction from wrapping.
            if (f.size() > 6 && f.compare(f.size() - 6, 6, ".scene") == 0) names.push_back(f.substr(0, f.size() - 6));
        }
        closedir(d);
    }
    // readdir gives no particular order; sorting keeps test order and failure logs the same
    // between machines.
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps the bytes unchanged for exact comparison. A missing file reads as an empty
// string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tests by opening for reading, so a file that is present but unreadable counts as absent.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Reads depth frame `index` (0-based, so frame id index + 1) of the playback.
bool seekAndRead(OniPlayback& playback, int index) {
    // The short circuit matters: the next frame is read only after the seek succeeded.
    return playback.player.SeekToFrame(playback.depth.GetName(), index + 1, XN_PLAYER_SEEK_SET) == XN_STATUS_OK &&
           playback.next();
}

TEST(RecordedScenes, EverySceneIsGenerated) {
    ASSERT_FALSE(scenesDir().empty()) << "HP_SCENES_DIR is not set";
    const std::vector<std::string> names = sceneNames();
    // A floor, not the full list: a name here must have a scene file, while the second loop covers
    // whatever scenes the directory holds. A new scene is therefore checked without being added
    // here.
    const char* expected[] = {"crossing", "crowd", "empty_room", "far", "leaving", "near", "occluded",
                              "psi", "three_people", "two_people", "walk_in_point", "wave",
                              "arms_raised_walk_in", "back_turned", "carry_box", "chair_walk_in", "coat_stand",
                              "desk_pointing", "mirrored", "near_fists", "shoulder_to_shoulder", "still_after_blank"};
    for (const char* name : expected) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const std::string& name : names) {
        EXPECT_TRUE(exists(scenesDir() + "/" + name + ".oni")) << name;
        EXPECT_TRUE(exists(scenesDir() + "/" + name + ".truth")) << name;
    }
}

// Ties three sources together for a scene: the recording, its truth file, and a fresh render from
// the scene text. A failed ASSERT leaves the whole test, so the scenes after it in sorted order
// are not checked in that run.
TEST(RecordedScenes, PlaybackMatchesTruthAndRenderer) {
    for (const std::string& name : sceneNames()) {
        SCOPED_TRACE(name);
        scenes::Scene scene;
        std::string error;
        ASSERT_TRUE(scenes::loadSceneFile(std::string(SCENES_SOURCE_DIR) + "/" + name + ".scene", &scene, &error)) << error;
        std::vector<scenes::TruthFrame> truth;
        ASSERT_TRUE(scenes::readTruthFile(scenesDir() + "/" + name + ".truth", &truth, &error)) << error;
        // Fatal on mismatch, because truth is indexed below with frame numbers derived from
        // scene.frames.
        ASSERT_EQ(int(truth.size()), scene.frames);

        OniPlayback playback(scenesDir() + "/" + name + ".oni");
        ASSERT_TRUE(playback.ok()) << playback.error();
        ASSERT_TRUE(playback.hasImage());
        XnUInt32 frames = 0;
        playback.player.GetNumFrames(playback.depth.GetName(), frames);
        EXPECT_EQ(int(frames), scene.frames);
        EXPECT_EQ(playback.depth.GetDeviceMaxDepth(), scenes::Renderer::kMaxDepth);
        EXPECT_EQ(bool(playback.depth.GetMirrorCap().IsMirrored()), scene.mirror);
        XnFieldOfView fov{};
        playback.depth.GetFieldOfView(fov);
        // OpenNI gives these angles in radians: about 58.1 degrees across and 45.3 degrees down.
        EXPECT_DOUBLE_EQ(fov.fHFOV, 1.0144686);
        EXPECT_DOUBLE_EQ(fov.fVFOV, 0.7898090);

        // Projective truth is OpenNI's own conversion, to the last bit, in every frame.
        std::vector<XnPoint3D> world, projective;
        // Flattens the joints by frame, person and joint so that one call converts the lot. The
        // comparison below must walk in the same order, since only the position k links a result
        // to its joint.
        for (const scenes::TruthFrame& f : truth)
            for (const scenes::PersonTruth& p : f.persons)
                for (const scenes::JointTruth& j : p.joints) world.push_back(XnPoint3D{j.real.x, j.real.y, j.real.z});
        projective.resize(world.size());
        // A scene without people has nothing to convert, and data() of an empty vector may be
        // null.
        if (!world.empty()) {
            ASSERT_EQ(playback.depth.ConvertRealWorldToProjective(XnUInt32(world.size()), world.data(), projective.data()),
                      XN_STATUS_OK);
        }
        // Differences are counted rather than expected one by one, so a systematic error gives one
        // failure line instead of one for each joint.
        size_t k = 0, mismatches = 0;
        for (const scenes::TruthFrame& f : truth)
            for (const scenes::PersonTruth& p : f.persons)
                for (const scenes::JointTruth& j : p.joints) {
                    mismatches += projective[k].X != j.projective.x || projective[k].Y != j.projective.y ||
                                  projective[k].Z != j.projective.z;
                    ++k;
                }
        EXPECT_EQ(mismatches, 0u);

        // Sampled frames: ids and timestamps as the truth says, depth exactly as rendered,
        // and the visible heads and trunks found in the depth map just in front of the joint.
        scenes::Renderer renderer(scene);
        std::vector<uint16_t> rendered(640 * 480);
        std::vector<uint8_t> labels(640 * 480);
        int jointsChecked = 0, jointsWithReading = 0;
        // First frame, one third, middle and last: 90 frames give 0, 30, 45 and 89. Very short
        // scenes may repeat an index, which is harmless.
        for (int index : {0, scene.frames / 3, scene.frames / 2, scene.frames - 1}) {
            ASSERT_TRUE(seekAndRead(playback, index)) << "frame " << index;
            const scenes::TruthFrame& t = truth[index];
            EXPECT_EQ(int(playback.frameId()), t.frameId);
            EXPECT_EQ(playback.timestamp(), t.timestampUs);
            scenes::TruthFrame inMemory;
            // Rendering only the sampled frames also requires that a frame's result does not
            // depend on which frames this renderer drew before.
            ASSERT_TRUE(renderer.renderFrame(index, rendered.data(), nullptr, &inMemory, labels.data()));
            // Fatal, because the loop below uses the same index into both person lists.
            ASSERT_EQ(inMemory.persons.size(), t.persons.size());
            for (size_t p = 0; p < t.persons.size(); ++p)
                for (int j = 0; j < scenes::kJointCount; ++j) {
                    // Exact equality of floats is intended: the values must survive being written
                    // to the truth file and read back.
                    EXPECT_EQ(inMemory.persons[p].joints[j].projective.x, t.persons[p].joints[j].projective.x);
                    EXPECT_EQ(inMemory.persons[p].joints[j].projective.y, t.persons[p].joints[j].projective.y);
                    EXPECT_EQ(inMemory.persons[p].joints[j].visible, t.persons[p].joints[j].visible);
                }
            // Compares the whole map, two bytes a pixel: 640 * 480 * 2 = 614400 bytes.
            EXPECT_EQ(0, std::memcmp(playback.depthMap(), rendered.data(), rendered.size() * 2)) << "frame " << index;
            for (const scenes::PersonTruth& p : t.persons) {
                int withReading = 0;
                // Each comparison adds 0 or 1. A pixel labelled with the person but holding no
                // depth reading is left out, and visiblePixels must follow the same rule.
                for (size_t i = 0; i < labels.size(); ++i) withReading += labels[i] == p.id && rendered[i] != 0;
                EXPECT_EQ(p.visiblePixels, withReading);
                for (int joint : {scenes::kHead, scenes::kTorso}) {
                    const scenes::JointTruth& j = p.joints[joint];
                    if (!j.visible) continue;
                    const XnDepthPixel d = playback.depthAt(int(std::lround(j.projective.x)), int(std::lround(j.projective.y)));
                    // Counted before the zero test, so a joint that lands on a pixel without a
                    // reading lowers the ratio checked at the end.
                    ++jointsChecked;
                    if (d == 0) continue;
                    ++jointsWithReading;
                    // The surface lies nearer the camera than the joint inside the body, so the
                    // window is lopsided: a joint at 2000 accepts readings from 1781 to 2059.
                    EXPECT_LT(d, j.projective.z + 60) << scenes::jointName(joint) << " frame " << index;
                    EXPECT_GT(d, j.projective.z - 220) << scenes::jointName(joint) << " frame " << index;
                }
            }
        }
        // At least 80 percent, in whole numbers: 40 joints checked need 32 readings, as 320 >=
        // 320. With no visible joints it is 0 >= 0 and passes.
        EXPECT_GE(jointsWithReading * 10, jointsChecked * 8);
    }
}

// The recording serves only to supply a depth node; its frames are not read. A grid of points goes
// through both conversions.
TEST(RecordedScenes, CameraConvertsExactlyLikeTheRecordedDepthNode) {
    OniPlayback playback(scenesDir() + "/empty_room.oni");
    ASSERT_TRUE(playback.ok()) << playback.error();
    const scenes::Camera camera;
    int worldExact = 0, projectiveExact = 0, count = 0;
    for (float x = -2500; x <= 2500; x += 97.3f)
        for (float y = -1500; y <= 1500; y += 113.9f)
            for (float z = 450; z <= 8000; z += 611.7f) {
                XnPoint3D world{x, y, z}, projective, back;
                playback.depth.ConvertRealWorldToProjective(1, &world, &projective);
                playback.depth.ConvertProjectiveToRealWorld(1, &projective, &back);
                const scenes::Vec3 p = camera.toProjective({x, y, z});
                // Starts from OpenNI's projective point, not from p, so an error in toProjective
                // cannot also show up as one in toRealWorld.
                const scenes::Vec3 w = camera.toRealWorld({projective.X, projective.Y, projective.Z});
                projectiveExact += p.x == projective.X && p.y == projective.Y && p.z == projective.Z;
                worldExact += w.x == back.X && w.y == back.Y && w.z == back.Z;
                ++count;
            }
    // The steps give 52 * 27 * 13 = 18252 points. The floor stops the equalities below from
    // passing on an empty or shrunken grid.
    EXPECT_GT(count, 10000);
    EXPECT_EQ(projectiveExact, count);
    EXPECT_EQ(worldExact, count);
}

// Runs the generator; returns its exit status and what it printed.
int runGenerator(const std::string& args, std::string* output) {
    // The generator's own module list, as the build runs it: the test's list also names
    // the user-tracker module, which a sanitizer build cannot load into the generator.
    const std::string command = "OPEN_NI_INSTALL_PATH=" + shellQuoted(SCENEGEN_OPENNI_DIR) + " " +
                                shellQuoted(SCENEGEN_PATH) + " " + args + " 2>&1";
    // The command goes through a shell, so args is split and interpreted there and callers quote
    // paths themselves. Error output is merged in, which lets tests match messages.
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[512];
    output->clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) output->append(buffer, n);
    // Called after reading to the end of the output; closing earlier could cut off a generator
    // that is still writing.
    const int status = pclose(p);
    // An abnormal end gives -1, which matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path, so callers can rebuild a path instead of storing it.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "scenegen_" + std::to_string(getpid()) + "_" + name;
}

TEST(Scenegen, SameSceneFileGivesIdenticalOutput) {
    const std::string scene = tempPath("twice.scene");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the generator opens it.
    std::ofstream(scene) << "duration 0.5\nseed 9\nbox b at 600 2000 size 400 900 400\nperson a\nperson c height 1250\n"
                            "key a 0 pos -600 2500 right wave\nkey c 0 pos 300 3000 face 30\nkey c 0.5 pos 600 2800\n";
    std::string out;
    ASSERT_EQ(runGenerator(shellQuoted(scene) + " " + shellQuoted(tempPath("1.oni")) + " " + shellQuoted(tempPath("1.truth")), &out), 0) << out;
    ASSERT_EQ(runGenerator(shellQuoted(scene) + " " + shellQuoted(tempPath("2.oni")) + " " + shellQuoted(tempPath("2.truth")), &out), 0) << out;
    // runGenerator clears its output, so this looks at the second run. Half a second makes 15
    // frames, and the box is not counted as a person.
    EXPECT_NE(out.find("twice: 15 frames, 2 persons"), std::string::npos) << out;
    const std::string oni = readFile(tempPath("1.oni")), truth = readFile(tempPath("1.truth"));
    // Since readFile turns a missing file into an empty string, this keeps two absent recordings
    // from comparing as equal.
    EXPECT_GT(oni.size(), 100000u);
    // A plain truth test keeps the binary content out of the failure log; the truth files are
    // compared with EXPECT_EQ, which prints them.
    EXPECT_TRUE(oni == readFile(tempPath("2.oni")));
    EXPECT_EQ(truth, readFile(tempPath("2.truth")));
    for (const char* f : {"twice.scene", "1.oni", "1.truth", "2.oni", "2.truth"}) std::remove(tempPath(f).c_str());
}

TEST(Scenegen, RandomModeWritesTheSceneOfTheSeed) {
    struct Case { std::string args; uint32_t seed; double duration; };
    // The first case relies on the default duration. The second seed is above 2147483647, so it
    // would not survive being parsed as a signed 32-bit number.
    const Case cases[] = {{"--random 7", 7, scenes::kRandomSceneSeconds}, {"--random 4000000000 --duration 6", 4000000000u, 6}};
    for (const Case& c : cases) {
        const std::string path = tempPath("random.scene");
        std::string out;
        ASSERT_EQ(runGenerator(c.args + " " + shellQuoted(path), &out), 0) << out;
        const std::string text = readFile(path);
        EXPECT_EQ(text, scenes::randomSceneText(c.seed, c.duration)) << c.args;
        scenes::Scene scene;
        std::string error;
        ASSERT_TRUE(scenes::loadSceneFile(path, &scene, &error)) << error;
        EXPECT_EQ(scene.frames, int(c.duration * scenes::kFramesPerSecond));
        // The name has to come from the scene text, as the file itself is called random.scene in
        // both cases.
        EXPECT_EQ(scene.name, "random_" + std::to_string(c.seed));
        std::remove(path.c_str());
    }
}

TEST(Scenegen, ReportsBadInputAndLeavesNoOutput) {
    const std::string bad = tempPath("bad.scene"), good = tempPath("good.scene");
    std::ofstream(bad) << "duration 1\nperson a height 3000\n";
    std::ofstream(good) << "duration 0.1\n";
    const std::string oni = tempPath("out.oni"), truth = tempPath("out.truth");
    struct Case { std::string args; int status; std::string message; };
    // Status 2 marks a command line that was rejected, status 1 a failure while reading or writing
    // files.
    const Case cases[] = {
        {bad + " " + oni + " " + truth, 1, "scenegen: " + bad + ":2: person height 3000 is outside 1000 to 2200"},
        {tempPath("missing.scene") + " " + oni + " " + truth, 1,
         "scenegen: " + tempPath("missing.scene") + ": cannot open the scene file"},
        {good + " /nonexistent-dir/x.oni " + truth, 1, "scenegen: opening /nonexistent-dir/x.oni failed: "},
        {good + " " + oni + " /nonexistent-dir/x.truth", 1, "scenegen: cannot write /nonexistent-dir/x.truth"},
        {good + " " + oni, 2, "usage: scenegen <scene file> <out.oni> <out.truth>"},
        {"--random 1.5 " + oni, 2, "scenegen: the seed must be a whole number from 0 to 4294967295, not '1.5'"},
        {"--random -3 " + oni, 2, "scenegen: the seed must be a whole number from 0 to 4294967295, not '-3'"},
        {"--random 3 --duration 1 " + oni, 2, "scenegen: the duration must be a number of seconds from 3 to 600, not '1'"},
        {"--random 3 --length 5 " + oni, 2, "usage: scenegen <scene file> <out.oni> <out.truth>"},
        {"--random 3 /nonexistent-dir/x.scene", 1, "scenegen: cannot write /nonexistent-dir/x.scene"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(runGenerator(c.args, &out), c.status) << c.args;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Text after the prefix, such as the reason following "failed: ", is left open.
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
        // Also covers the case where the recording path is good but the truth path is not: the
        // recording must not be left behind.
        EXPECT_FALSE(exists(oni)) << c.args;
        EXPECT_FALSE(exists(truth)) << c.args;
    }
    std::remove(bad.c_str());
    std::remove(good.c_str());
}

}  // namespace

// Plays the tuning and the validation scenes through OpenNI and our user module, runs
// the program's calibration flow, compares the result with the ground truth, and
// measures the real Kinect frames:
//
//   tracker_benchmark [--set tuning|validation] [--quick] [--fresh-seed N] [--jobs N]
//                     [--real-frames DIR] [--trace] [scene-name ...]
//
// --quick skips the second playback that measures cost; --fresh-seed repeats the
// fresh validation scene of an earlier run. The figures go to tracker_results.txt.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GroundTruth.h"
#include "LabelMaps.h"
#include "Matching.h"
#include "Metrics.h"
#include "Platform.h"
#include "Playback.h"
#include "RealFrames.h"
#include "Report.h"
#include "SceneCache.h"
#include "Sets.h"
#include "Trace.h"

namespace {

constexpr size_t kMaxUsers = 15;     // scenes with more people: who gets an id is arbitrary
constexpr double kRandomSceneS = 8;  // length of each random scene

// Both sets stay on until --set picks one. A freshSeed or jobs of 0 means "not given", and main
// replaces it before any scene is chosen; empty names mean no filter by name.
struct Options {
    bool tuning = true, validation = true, quick = false, trace = false;
    uint32_t freshSeed = 0;
    int jobs = 0;
    std::string realFrames;
    std::vector<std::string> names;
};

// Reads the arguments from left to right; an option with a value takes the next argument and moves
// i past it. When that value is missing, the option falls through to the test for a leading '-'
// and is refused like an unknown one.
bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--quick") o->quick = true;
        else if (a == "--trace") o->trace = true;
        else if (a == "--set" && hasValue) {
            const std::string set = argv[++i];
            if (set != "tuning" && set != "validation") return false;
            // Both flags are set from the one word, so the last of several --set options wins;
            // they do not add up.
            o->tuning = set == "tuning";
            o->validation = set == "validation";
        } else if (a == "--fresh-seed" && hasValue) o->freshSeed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--jobs" && hasValue) o->jobs = std::atoi(argv[++i]);
        else if (a == "--real-frames" && hasValue) o->realFrames = argv[++i];
        else if (!a.empty() && a[0] == '-') return false;
        else o->names.push_back(a);
    }
    return true;
}

// The set is tested before the names, so a scene named on the command line is still left out when
// --set excludes its set.
bool wanted(const bench::SceneEntry& e, const Options& o) {
    if (!(e.set == bench::Set::Tuning ? o.tuning : o.validation)) return false;
    if (o.names.empty()) return true;
    for (const std::string& n : o.names)
        if (n == e.name) return true;
    return false;
}

// Filters before preparing, so prepareScenes is never handed a scene outside the selection. What
// goes wrong there comes back through problems, which main prints as skipped lines.
std::vector<bench::SceneEntry> chooseScenes(const Options& o, std::vector<std::string>* problems) {
    std::vector<bench::SceneEntry> all = bench::fixedScenes(HP_SCENE_SOURCES_DIR, HP_SCENES_DIR, HP_CACHE_DIR);
    for (const bench::SceneEntry& e : bench::randomScenes(o.freshSeed, HP_CACHE_DIR)) all.push_back(e);
    std::vector<bench::SceneEntry> chosen;
    for (const bench::SceneEntry& e : all)
        if (wanted(e, o)) chosen.push_back(e);
    bench::Generator generator{HP_SCENEGEN, HP_SCENEGEN_OPENNI_DIR, kRandomSceneS, o.jobs};
    return bench::prepareScenes(chosen, generator, problems);
}

// Plays one scene and scores it; false with a message when it cannot be read or played.
bool playScene(const bench::SceneEntry& e, const Options& o, bench::SceneScore* score, std::string* error) {
    // Truth and labels load first, so a file that cannot be read ends the scene before either
    // playback is spent on it.
    std::vector<scenes::TruthFrame> truth;
    bench::LabelMaps labels;
    if (!scenes::readTruthFile(e.truth, &truth, error) || !labels.load(e.labels, error)) return false;
    std::vector<bench::Ownership> ownership;
    std::vector<uint8_t> scratch;
    int unfit = 0;
    // Handed to play as its frame callback. It appends an entry even for a frame that does not
    // fit, so the entries stay in step with the observed frames; unfit frames are counted and fail
    // the scene after playback.
    auto observe = [&](const bench::FramePixels& px) {
        ownership.emplace_back();
        if (!bench::observeFrame(px, labels, truth, &scratch, &ownership.back())) ++unfit;
    };
    // The playback without the user module gives score something to compare the cost with. Under
    // --quick an empty result takes its place, so score is called the same way in both cases.
    const bench::PlaybackResult depthOnly = o.quick ? bench::PlaybackResult{} : bench::play(e.recording, false);
    const bench::PlaybackResult withUsers = bench::play(e.recording, true, observe);
    *error = depthOnly.error + withUsers.error;
    // A playback error takes precedence: the unfit count becomes the message only when both
    // playbacks ended without one.
    if (error->empty() && unfit)
        *error = std::to_string(unfit) + " frames do not fit the label maps " + e.labels + " (delete it to redo it)";
    if (!error->empty()) return false;
    if (o.trace) bench::traceFrames(truth, withUsers, ownership);
    *score = bench::score(truth, withUsers, ownership, depthOnly);
    return true;
}

// The repository's root; in a git worktree (".git" is then a file naming its folder
// inside the main checkout's .git) the main checkout's root, beside which the shared
// data lies.
std::string repositoryRoot() {
    // Example: "gitdir: /src/hp/.git/worktrees/w1" has the marker at 15, so the 15 - 8 = 7
    // characters after "gitdir: " give "/src/hp". In a plain checkout .git is a directory, no line
    // can be read from it, and the source directory is returned.
    std::ifstream gitFile(std::string(HP_SOURCE_DIR) + "/.git");
    std::string line;
    const std::string marker = "/.git/worktrees/";
    if (std::getline(gitFile, line) && line.rfind("gitdir: ", 0) == 0 && line.find(marker) != std::string::npos)
        return line.substr(8, line.find(marker) - 8);
    return HP_SOURCE_DIR;
}

// The command line wins over the environment variable, and that over the folder beside the
// repository.
std::string realFramesDir(const Options& o) {
    if (!o.realFrames.empty()) return o.realFrames;
    if (const char* dir = std::getenv("HP_REAL_FRAMES_DIR")) return dir;
    return repositoryRoot() + "/../shared/data/real-kinect";
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    Options o;
    if (!parse(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: tracker_benchmark [--set tuning|validation] [--quick] [--fresh-seed N] [--jobs N]\n"
                     "                         [--real-frames DIR] [--trace] [scene-name ...]\n");
        return 2;
    }
    // Options starts with both sets on, so --trace without --set is refused as well.
    if (o.trace && o.validation) {
        std::fprintf(stderr, "tracker_benchmark: --trace needs --set tuning (validation scenes are never traced)\n");
        return 2;
    }
    // The final 0 keeps a path already set in the environment. This has to come before the first
    // use of OpenNI, which finds its module list through this variable.
    setenv("OPEN_NI_INSTALL_PATH", HP_OPENNI_DIR, 0);
    // 0 also comes from --fresh-seed 0 or from text that is no number, so these draw a seed from
    // the clock too.
    if (!o.freshSeed) o.freshSeed = bench::freshSeedFromClock();
    if (o.jobs <= 0) o.jobs = bench::availableCores();
    bench::Report report;
    report.line("fresh validation seed %u (repeat it with --fresh-seed %u)", o.freshSeed, o.freshSeed);

    std::vector<std::string> problems;
    const std::vector<bench::SceneEntry> entries = chooseScenes(o, &problems);
    for (const std::string& p : problems) report.line("skipped %s", p.c_str());
    std::vector<bench::ScoredScene> scored;
    bench::SceneScore tuning, validation;
    int leftOut = 0;
    report.sceneHeader();
    for (const bench::SceneEntry& e : entries) {
        bench::ScoredScene s{e, {}};
        std::string error;
        // A scene that fails gets its message in place of a row and stays out of the families and
        // totals; the run goes on.
        if (!playScene(e, o, &s.score, &error)) {
            report.line("%-20s %s", e.name.c_str(), error.c_str());
            continue;
        }
        report.scene(s);
        // A scene of 16 persons keeps its row and its place among the families but adds nothing to
        // the totals; one of 15 still counts. The score is added before s is moved from below.
        if (size_t(s.score.persons) > kMaxUsers) ++leftOut;
        else (e.set == bench::Set::Tuning ? tuning : validation).add(s.score);
        scored.push_back(std::move(s));
    }
    report.families(scored);
    report.overall(tuning, validation);
    // Real frames are measured only when the validation set is on and no scene was named;
    // otherwise a placeholder goes to the report and the targets.
    const bench::RealFramesResult real = o.validation && o.names.empty()
                                             ? bench::measureRealFrames(realFramesDir(o))
                                             : bench::RealFramesResult{"real frames: not in this run", {}};
    report.realFrames(real);
    report.targets(tuning, validation, real, leftOut);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.blank();
    report.line("whole run %.0f s on %d core(s) for the scene cache%s", seconds, o.jobs, o.quick ? ", --quick" : "");
    if (report.write(HP_RESULTS_FILE)) std::printf("written to %s\n", HP_RESULTS_FILE);
    return 0;
}

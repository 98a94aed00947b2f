/*
 * Works through scene entries in parallel, turning each into a complete set of files on disk or an
 * error text. prepareScenes copies the entries and lets its threads claim them through a shared
 * counter. For each one, prepare runs the steps in dependency order: scene file, then recording
 * and truth, then labels, and last the family read back from the scene file. An empty error string
 * is what marks an entry as ready.
 */
#include "SceneCache.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "LabelMaps.h"
#include "Platform.h"
#include "Scene.h"

namespace bench {
namespace {

// Whether output exists and is newer than every input.
bool fresh(const std::string& output, const std::vector<std::string>& inputs) {
    // A negative time is read as "no such file". A missing output is therefore stale, while a
    // missing input never makes an output stale; equal times count as fresh.
    const double made = modifiedTime(output);
    if (made < 0) return false;
    for (const std::string& input : inputs)
        if (modifiedTime(input) > made) return false;
    return true;
}

bool runGenerator(const Generator& g, std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), g.scenegen);
    std::string output;
    if (runProgram(args, {"OPEN_NI_INSTALL_PATH=" + g.openniDir}, &output) == 0) return true;
    *error = "scenegen failed: " + output;
    while (!error->empty() && error->back() == '\n') error->pop_back();
    return false;
}

bool prepare(SceneEntry* e, const Generator& g, std::string* error) {
    // Seed 0 marks a fixed scene: its recording and truth must already exist, and are neither made
    // nor checked for age here.
    if (e->seed == 0 && (modifiedTime(e->recording) < 0 || modifiedTime(e->truth) < 0)) {
        *error = "no " + e->recording + " (build the scenes_recordings target)";
        return false;
    }
    // This has to come first, because a rewritten scene file is newer than its recording, truth
    // and labels and so forces those to be made again below.
    if (e->seed != 0 && !fresh(e->sceneFile, {g.scenegen})) {
        char duration[32];
        std::snprintf(duration, sizeof duration, "%g", g.durationS);
        if (!runGenerator(g, {"--random", std::to_string(e->seed), "--duration", duration, e->sceneFile}, error))
            return false;
    }
    if (e->seed != 0 && !(fresh(e->recording, {g.scenegen, e->sceneFile}) &&
                          fresh(e->truth, {g.scenegen, e->sceneFile}))) {
        if (!runGenerator(g, {e->sceneFile, e->recording, e->truth}, error)) return false;
    }
    if (!fresh(e->labels, {g.scenegen, e->sceneFile}) && !LabelMaps::render(e->sceneFile, e->labels, error))
        return false;
    scenes::Scene scene;
    if (!scenes::loadSceneFile(e->sceneFile, &scene, error)) return false;
    e->family = scene.family;
    return true;
}

}  // namespace

std::vector<SceneEntry> prepareScenes(const std::vector<SceneEntry>& entries, const Generator& generator,
                                      std::vector<std::string>* problems) {
    std::vector<SceneEntry> work(entries);
    std::vector<std::string> errors(work.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each index is handed out once, so a thread writes only its own elements of work and
        // errors and needs no lock. The name prefix keeps a failed entry's error from being empty.
        for (size_t i; (i = next++) < work.size();)
            if (!prepare(&work[i], generator, &errors[i])) errors[i] = work[i].name + ": " + errors[i];
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, generator.jobs); ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    std::vector<SceneEntry> ready;
    // Walking by index after the joins keeps the order of the input, whichever thread finished
    // first.
    for (size_t i = 0; i < work.size(); ++i) {
        if (errors[i].empty()) ready.push_back(work[i]);
        else problems->push_back(errors[i]);
    }
    return ready;
}

}  // namespace bench

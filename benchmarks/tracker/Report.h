#pragma once
// Prints the figures, tuning and validation side by side, and keeps every line for
// the results file.
#include <string>
#include <vector>

#include "Metrics.h"
#include "RealFrames.h"
#include "Sets.h"

namespace bench {

struct ScoredScene {
    SceneEntry entry;
    SceneScore score;
};

class Report {
public:
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void blank();
    bool write(const std::string& path) const;

    void sceneHeader();
    void scene(const ScoredScene& s);
    void families(const std::vector<ScoredScene>& scenes);
    void overall(const SceneScore& tuning, const SceneScore& validation);
    void realFrames(const RealFramesResult& real);
    void targets(const SceneScore& tuning, const SceneScore& validation, const RealFramesResult& real,
                 int scenesLeftOut);

private:
    void row(const std::string& name, Set set, const std::string& family, const SceneScore& s);
    void realFrameTargets(const RealFramesResult& real);

    std::string text_;
};

}  // namespace bench

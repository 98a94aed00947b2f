#pragma once
// Which person every pixel of a rendered scene shows, frame by frame: the renderer's
// label maps, kept run-length encoded in a file beside the scene's recording.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class LabelMaps {
public:
    // Renders the scene file in memory (one thread) and writes its label maps to path.
    static bool render(const std::string& sceneFile, const std::string& path, std::string* error);
    bool load(const std::string& path, std::string* error);

    int frames() const { return static_cast<int>(frameStart_.size()); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Frame index 0..frames()-1 into out (width*height person ids, 0: no person).
    void decode(int index, std::vector<uint8_t>* out) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> frameStart_;  // first run of each frame in runs_
    std::vector<uint32_t> runs_;        // (label << 24) | length, frames one after another
};

}  // namespace bench

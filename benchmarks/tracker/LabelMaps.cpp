/*
 * Turns a scene's per-pixel person labels into a compact file and gives them back one frame at a
 * time. Rendering writes a header, then for each frame a run count and its runs. Loading puts the
 * runs of all frames into one array and notes where each frame begins, and decoding expands one
 * frame from there. Words are stored in the machine's own byte order.
 */
#include "LabelMaps.h"

#include <cstdio>
#include <memory>

#include "Renderer.h"

namespace bench {
namespace {

constexpr uint32_t kMagic = 0x4c424c31;  // "LBL1"
// Both the longest run and the mask for the low 24 bits that hold a length.
constexpr uint32_t kMaxRun = (1u << 24) - 1;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Packs label and length into one word: 300 pixels of label 2 become 0x0200012c. A run longer than
// kMaxRun is split into several.
void encode(const std::vector<uint8_t>& labels, std::vector<uint32_t>* runs) {
    runs->clear();
    for (size_t i = 0; i < labels.size();) {
        size_t j = i;
        while (j < labels.size() && labels[j] == labels[i] && j - i < kMaxRun) ++j;
        runs->push_back(uint32_t(labels[i]) << 24 | uint32_t(j - i));
        i = j;
    }
}

}  // namespace

bool LabelMaps::render(const std::string& sceneFile, const std::string& path, std::string* error) {
    scenes::Scene scene;
    if (!scenes::loadSceneFile(sceneFile, &scene, error)) return false;
    scenes::Renderer renderer(scene, 1);
    const size_t pixels = size_t(renderer.width()) * renderer.height();
    std::vector<uint16_t> depth(pixels);
    std::vector<uint8_t> labels(pixels);
    std::vector<uint32_t> runs;
    // Written under another name and renamed once complete, so an interrupted run leaves no
    // half-written file at path.
    const std::string partial = path + ".partial";
    File f(std::fopen(partial.c_str(), "wb"), std::fclose);
    if (!f) {
        *error = "cannot write " + partial;
        return false;
    }
    const uint32_t header[4] = {kMagic, uint32_t(renderer.width()), uint32_t(renderer.height()),
                                uint32_t(renderer.frameCount())};
    bool ok = std::fwrite(header, sizeof header, 1, f.get()) == 1;
    for (int i = 0; ok && i < renderer.frameCount(); ++i) {
        renderer.renderFrame(i, depth.data(), nullptr, nullptr, labels.data());
        encode(labels, &runs);
        const uint32_t count = uint32_t(runs.size());
        ok = std::fwrite(&count, sizeof count, 1, f.get()) == 1 &&
             std::fwrite(runs.data(), sizeof(uint32_t), runs.size(), f.get()) == runs.size();
    }
    // fclose stands first so that it runs even after a failed write, and its result counts because
    // buffered data may fail to reach the disk only here. release() prevents a second close.
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool LabelMaps::load(const std::string& path, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"), std::fclose);
    uint32_t header[4] = {};
    if (!f || std::fread(header, sizeof header, 1, f.get()) != 1 || header[0] != kMagic) {
        *error = "cannot read label maps " + path;
        return false;
    }
    width_ = int(header[1]);
    height_ = int(header[2]);
    frameStart_.clear();
    runs_.clear();
    for (uint32_t i = 0; i < header[3]; ++i) {
        uint32_t count = 0;
        if (std::fread(&count, sizeof count, 1, f.get()) != 1) {
            *error = "label maps " + path + " end early";
            return false;
        }
        // Must be taken before the resize, while the size is still the index of this frame's first
        // run.
        frameStart_.push_back(uint32_t(runs_.size()));
        runs_.resize(runs_.size() + count);
        if (std::fread(runs_.data() + frameStart_.back(), sizeof(uint32_t), count, f.get()) != count) {
            *error = "label maps " + path + " end early";
            return false;
        }
    }
    return true;
}

void LabelMaps::decode(int index, std::vector<uint8_t>* out) const {
    out->assign(size_t(width_) * height_, 0);
    // The last frame has no successor to mark its end, so it runs to the end of the array.
    const size_t end = index + 1 < frames() ? frameStart_[index + 1] : runs_.size();
    size_t pixel = 0;
    // The pixel bound keeps runs that add up to too much inside the image; pixels left over by
    // short runs stay 0.
    for (size_t r = frameStart_[index]; r < end && pixel < out->size(); ++r) {
        const uint8_t label = uint8_t(runs_[r] >> 24);
        const size_t length = runs_[r] & kMaxRun;
        for (size_t k = 0; k < length && pixel < out->size(); ++k) (*out)[pixel++] = label;
    }
}

}  // namespace bench

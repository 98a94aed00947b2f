#pragma once

// The ground truth written beside every generated scene: per frame, each
// person's visible pixels and joints, with the joints' projective positions as
// OpenNI converts them.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace usertest {

struct TruthJoint {
    float px = 0, py = 0, pz = 0;
    bool visible = false;
};

struct TruthFrame {
    std::map<int, int> visiblePixels;                              // person -> pixels
    std::map<int, std::map<std::string, TruthJoint>> joints;       // person -> joint name -> joint
};

class Truth {
public:
    bool load(const std::string& path) {
        std::ifstream in(path);
        if (!in) return false;
        std::string line;
        int frame = -1;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "F") {
                fields >> frame;
                frames_[frame];
            } else if (kind == "P" && frame >= 0) {
                int person = 0, pixels = 0;
                fields >> person >> pixels;
                frames_[frame].visiblePixels[person] = pixels;
            } else if (kind == "J" && frame >= 0) {
                int person = 0;
                std::string joint;
                float rx, ry, rz;
                TruthJoint j;
                int visible = 0;
                fields >> person >> joint >> rx >> ry >> rz >> j.px >> j.py >> j.pz >> visible;
                j.visible = visible != 0;
                frames_[frame].joints[person][joint] = j;
            }
        }
        return !frames_.empty();
    }

    const TruthFrame* frame(int id) const {
        auto it = frames_.find(id);
        return it == frames_.end() ? nullptr : &it->second;
    }
    int lastFrame() const { return frames_.empty() ? -1 : frames_.rbegin()->first; }

private:
    std::map<int, TruthFrame> frames_;
};

inline std::string scenePath(const std::string& name, const std::string& extension) {
    const char* dir = std::getenv("HP_SCENES_DIR");
    return std::string(dir ? dir : "") + "/" + name + extension;
}

// Distance in the image plane between a projective point and a true one.
inline float distance2d(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

}  // namespace usertest

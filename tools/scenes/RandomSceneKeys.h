#pragma once
// The keys of a drawn scene's people, gathered in any order and written in the order
// the scene file needs: per person, one line per time (to a tenth of a second), times
// going forward; a channel given twice for the same time keeps the later value.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scenes {
namespace random_scene {

class KeyBook {
public:
    // what: channels and their values, "pos 0 2000 face 90 right point".
    void add(const std::string& who, int tenths, const std::string& what);
    // Every key line, person by person in the order they were first given keys.
    std::string text() const;

private:
    using Channels = std::vector<std::pair<std::string, std::string>>;  // channel, its value
    std::vector<std::string> people_;
    std::map<std::string, std::map<int, Channels>> keys_;
};

}  // namespace random_scene
}  // namespace scenes

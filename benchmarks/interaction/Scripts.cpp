#include "Scripts.h"

namespace interactionbench {

const std::vector<SceneScript>& sceneScripts() {
    static const std::vector<SceneScript> scripts = {
        {"interact_press_standing", {{2.6, 0}, {5.0, 0}}, {{1.6, 2.6}, {4.2, 5.0}}, {0, 0}, false},
        {"interact_press_near", {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_press_far", {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_seated", {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_drag", {{2.6, 4.3}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_walk_point", {}, {}, {0, 0}, false},
        {"interact_walk", {}, {}, {0, 0}, false},
        {"interact_corners", {}, {{1.6, 2.3}, {2.55, 3.2}, {3.6, 4.2}, {4.6, 5.2}}, {2.3, 2.55}, true},
    };
    return scripts;
}

}  // namespace interactionbench

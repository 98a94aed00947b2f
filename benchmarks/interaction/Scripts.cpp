/*
 * Holds the fixed table of scenes that the benchmark replays and scores. The table is built on the
 * first call and lives until the program ends, so references and pointers to its entries stay
 * valid. Its order is the order in which scenes are run and printed.
 */
#include "Scripts.h"

namespace interactionbench {

namespace {
constexpr SceneSet T = SceneSet::Tuning;
constexpr SceneSet V = SceneSet::Validation;
constexpr Hand L = Hand::Left;
constexpr Hand R = Hand::Right;
}  // namespace

const std::vector<SceneScript>& sceneScripts() {
    // Rows are filled by position, in the order of SceneScript's fields. In interact_drag the hand
    // rests from 1.6 to 2.6 s, then pushes at 2.6 and arrives at 4.3. The name also forms the
    // paths of the recording and its truth file, so renaming a row means renaming those.
    static const std::vector<SceneScript> scripts = {
        {"interact_press_standing", T, R, {{2.6, 0}, {5.0, 0}}, {{1.6, 2.6}, {4.2, 5.0}}, {0, 0}, false},
        {"interact_press_near", T, R, {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_press_far", T, R, {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_seated", T, R, {{2.6, 0}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_drag", T, R, {{2.6, 4.3}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_walk_point", T, R, {}, {}, {0, 0}, false},
        {"interact_walk", T, R, {}, {}, {0, 0}, false},
        {"interact_corners", T, R, {}, {{1.6, 2.3}, {2.55, 3.2}, {3.6, 4.2}, {4.6, 5.2}}, {2.3, 2.55}, true},

        {"interact_val_press_short", V, R, {{2.6, 0}, {5.0, 0}}, {{1.6, 2.6}, {4.2, 5.0}}, {0, 0}, false},
        {"interact_val_press_left_far", V, L, {{2.6, 0}, {5.0, 0}}, {{1.6, 2.6}, {4.2, 5.0}}, {0, 0}, false},
        {"interact_val_desk_left", V, L, {{2.8, 0}, {5.2, 0}}, {{1.8, 2.8}, {4.4, 5.2}}, {0, 0}, false},
        {"interact_val_corners_left", V, L, {}, {{1.6, 2.3}, {2.6, 3.2}, {3.6, 4.2}, {4.6, 5.2}}, {0, 0}, true},
        {"interact_val_corners_seated", V, R, {}, {{1.8, 2.5}, {2.8, 3.4}, {3.8, 4.4}, {4.8, 5.4}}, {0, 0}, true},
        {"interact_val_drag_left", V, L, {{2.6, 4.3}}, {{1.6, 2.6}}, {0, 0}, false},
        {"interact_val_still_sweep", V, R, {}, {{1.6, 2.6}, {2.85, 3.9}, {4.15, 5.2}}, {2.6, 2.85}, false},
        {"interact_val_walk_point_left", V, L, {}, {}, {0, 0}, false},
    };
    return scripts;
}

}  // namespace interactionbench

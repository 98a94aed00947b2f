/*
 * Replays one scene and prints a line per frame, with the true right hand, both tracked hands, the
 * raw and steered points and the button state side by side. A failed replay goes to stderr and
 * returns 1 before the table starts.
 */
#include "Trace.h"

#include <cstdio>
#include <vector>

#include "InteractionReplay.h"

int printTrace(const std::string& scene) {
    std::vector<interactiontest::ReplayFrame> frames;
    std::string error;
    const ScreenRect monitor{0, 0, 1920, 1080};
    // Runs with default settings, so options given to the benchmark have no effect on a trace.
    if (!interactiontest::replay(interactiontest::scenePath(scene, ".oni"), interactiontest::scenePath(scene, ".truth"),
                                 InteractionSettings(), monitor, frames, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("# frame time steer hand | true right x y reach | tracked right x y reach conf | left x y reach conf | "
                "raw x y | pointer x y | ring pressed hold down up\n");
    for (const interactiontest::ReplayFrame& f : frames) {
        const SteeringOutput& o = f.out;
        // One sign serves both hands, so their x values share a direction.
        const float userRight = userRightSign(f.body, -1);
        const HandOffset seen = handOffset(f.body.right, userRight);
        const HandOffset left = handOffset(f.body.left, userRight);
        // The joined pair before the tracked right hand is user tracked, then hand located: 10
        // means a tracked user whose right hand was not located.
        std::printf("%4d %6.3f %d %c | %6.3f %6.3f %6.3f | %d%d %6.3f %6.3f %6.3f %.1f | %d %6.3f %6.3f %6.3f %.1f | "
                    "%7.1f %7.1f | %7.1f %7.1f | %4.2f %d %d %d %d\n",
                    f.frameId, f.time, o.steering, o.hand == Hand::Left ? 'L' : 'R', f.trueRight.x, f.trueRight.y,
                    f.trueRight.reach, f.body.tracked, f.body.right.located, seen.x, seen.y, seen.reach,
                    f.body.right.handConfidence, f.body.left.located, left.x, left.y, left.reach,
                    f.body.left.handConfidence, o.raw.x, o.raw.y, o.pointer.x, o.pointer.y, o.ring, o.pressed,
                    o.holding, o.buttonDown, o.buttonUp);
    }
    return 0;
}

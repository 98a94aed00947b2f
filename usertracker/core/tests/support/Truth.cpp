/*
 * Builds ground truth by re-rendering the scene, scores a label map against it, and finds the
 * tracker id for a known position, which is the id the scoring takes.
 */
#include "Truth.h"

#include <cmath>

#include "usertracker/Tracker.h"

namespace fixture {

std::vector<int> pixelOwners(const Scene& scene, const usertracker::CameraModel& camera) {
    const size_t n = static_cast<size_t>(camera.width) * camera.height;
    std::vector<uint16_t> full(n), without(n);
    scene.render(camera, full.data());
    std::vector<int> owners(n, 0);
    for (size_t k = 0; k < scene.people.size(); ++k) {
        // Only the front surface decides a pixel: a person at 2500 mm before a wall at 4500
        // changes it when removed, while a person hidden there changes nothing.
        Scene reduced = scene;
        reduced.people.erase(reduced.people.begin() + static_cast<long>(k));
        reduced.render(camera, without.data());
        for (size_t i = 0; i < n; ++i)
            if (full[i] != without[i]) owners[i] = static_cast<int>(k) + 1;
    }
    return owners;
}

LabelAgreement agreement(const std::vector<int>& owners, int person, const uint16_t* labels, uint16_t id) {
    int personPixels = 0, both = 0, labelled = 0;
    for (size_t i = 0; i < owners.size(); ++i) {
        const bool mine = owners[i] == person + 1, tagged = labels[i] == id;
        personPixels += mine;
        labelled += tagged;
        both += mine && tagged;
    }
    LabelAgreement a;
    // With 100 person pixels, 90 labelled and 80 in both, covered is 0.8 and spill is 10/90, about
    // 0.11. A zero count gives 0 instead of a division by zero.
    a.covered = personPixels ? static_cast<float>(both) / personPixels : 0;
    a.spill = labelled ? static_cast<float>(labelled - both) / labelled : 0;
    return a;
}

usertracker::UserId userNear(const usertracker::Tracker& tracker, const Vec3& point, float maxMm) {
    usertracker::UserId best = 0;
    float bestDistance = maxMm;
    for (usertracker::UserId id : tracker.users()) {
        const Vec3 c = tracker.centerOfMass(id);
        // Height is left out, so a floor point can match a centre of mass above it.
        const float d = std::hypot(c.x - point.x, c.z - point.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

}  // namespace fixture

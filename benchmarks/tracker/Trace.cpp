/*
 * Prints one line per played frame, putting the true persons next to the users the tracker
 * reported so that the two can be compared by eye. Truth is found by frame id, while ownership is
 * read by position in the run.
 */
#include "Trace.h"

#include <cstdio>
#include <map>

namespace bench {

void traceFrames(const std::vector<scenes::TruthFrame>& truth, const PlaybackResult& run,
                 const std::vector<Ownership>& ownership) {
    // Ids are converted to int both when stored and when looked up, so the two sides agree.
    std::map<int, const scenes::TruthFrame*> byId;
    for (const auto& t : truth) byId[t.frameId] = &t;
    for (size_t f = 0; f < run.frames.size(); ++f) {
        const FrameRecord& r = run.frames[f];
        std::printf("frame %u:", r.frameId);
        auto it = byId.find(int(r.frameId));
        if (it != byId.end())
            for (const auto& p : it->second->persons) {
                // ownership may be shorter than the run, or empty; the owner is then printed as
                // U0.
                const uint32_t owner = f < ownership.size() ? ownerOf(ownership[f], p.id) : 0;
                std::printf(" P%d(%d px, U%u, %.0f %.0f %.0f L %.0f %.0f %.0f R %.0f %.0f %.0f)", p.id,
                            p.visiblePixels, owner, p.joints[2].real.x, p.joints[2].real.y, p.joints[2].real.z,
                            p.joints[5].real.x, p.joints[5].real.y, p.joints[5].real.z, p.joints[8].real.x,
                            p.joints[8].real.y, p.joints[8].real.z);
            }
        for (const auto& u : r.users) {
            // A "t" after the id means tracked, and the position is then joint 2; otherwise it is
            // the centre of mass. Joints 5 and 8 follow for tracked users only, each with its
            // confidence after the @.
            std::printf(" U%u%s(%.0f %.0f %.0f", u.id, u.tracking ? "t" : "", u.tracking ? u.joints[2][0] : u.com[0],
                        u.tracking ? u.joints[2][1] : u.com[1], u.tracking ? u.joints[2][2] : u.com[2]);
            if (u.tracking)
                for (int j : {5, 8})
                    std::printf(" %c %.0f %.0f %.0f @%.1f", j == 5 ? 'L' : 'R', u.joints[j][0], u.joints[j][1],
                                u.joints[j][2], u.confidence[j]);
            std::printf(")");
        }
        std::printf("\n");
    }
}

}  // namespace bench

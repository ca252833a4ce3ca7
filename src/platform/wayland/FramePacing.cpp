// When each surface commits (see FramePacing.h).
#include "platform/wayland/FramePacing.h"

#include <algorithm>

namespace sorvane {

FramePlan PlanFrames(const std::vector<FrameFacts>& surfaces)
{
    FramePlan plan;
    bool all_asleep = !surfaces.empty();
    std::optional<FrameClock::duration> soonest;
    for (const FrameFacts& surface : surfaces) {
        plan.commit.push_back(surface.unshown && !surface.waiting);
        const bool awake = !surface.waiting || *surface.waiting < AwakeFor;
        all_asleep = all_asleep && !awake;
        // Waiting longer than AwakeFor for it would only wait for an output that is off.
        if (surface.unshown && surface.waiting && awake) {
            const FrameClock::duration left = AwakeFor - *surface.waiting;
            soonest = soonest ? std::min(*soonest, left) : left;
        }
    }
    if (soonest) {
        plan.wait = FrameWait::ForAFrame;
        plan.timeout = *soonest;
    } else if (all_asleep) {
        plan.wait = FrameWait::Forever;
    }
    return plan;
}

} // namespace sorvane

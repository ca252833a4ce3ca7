// The decisions that bring the surfaces in line (see SettlePlan.h).
#include "platform/wayland/SettlePlan.h"

#include <algorithm>

namespace sorvane {

namespace {

const OutputFacts* OutputOf(const ViewFacts& view, const Snapshot& snapshot)
{
    if (!view.output)
        return nullptr;
    const auto found = std::find_if(snapshot.outputs.begin(), snapshot.outputs.end(),
                                    [&](const OutputFacts& output) { return output.name == *view.output; });
    return found == snapshot.outputs.end() ? nullptr : &*found;
}

// Closed by the compositor for its own reasons, not because its output went: the rain ends.
bool ClosedAlone(const ViewFacts& view, const Snapshot& snapshot)
{
    if (view.state != SurfaceState::Closed)
        return false;
    const OutputFacts* output = OutputOf(view, snapshot);
    return !(snapshot.shell == Shell::Layer && output && output->removed);
}

// Zero leaves the size to us: the size in use, or a stand-in before there is one.
int SizeFrom(int configured, std::optional<int> in_use, int fallback)
{
    return configured > 0 ? configured : in_use && *in_use > 0 ? *in_use : fallback;
}

std::optional<BufferTarget> BuffersFor(const ViewFacts& view, const OutputFacts* output,
                                       const Snapshot& snapshot)
{
    const SurfaceSize size{
        SizeFrom(view.configured.width, view.size ? std::optional(view.size->width) : std::nullopt,
                 FallbackSize.width),
        SizeFrom(view.configured.height, view.size ? std::optional(view.size->height) : std::nullopt,
                 FallbackSize.height)};
    const SurfaceScale scale = ScaleFor(view, output, snapshot);
    if (view.size && *view.size == size && view.scale == scale)
        return std::nullopt;
    const std::pair<int, int> pixels = BufferSize(size.width, size.height, scale);
    if (view.refused_pixels == pixels)
        return std::nullopt;
    return BufferTarget{size, scale, pixels};
}

} // namespace

SurfaceScale ScaleFor(const ViewFacts& view, const OutputFacts* output, const Snapshot& snapshot)
{
    const int integer_scale = !snapshot.sets_buffer_scale       ? 1
                              : view.preferred_buffer_scale > 0 ? view.preferred_buffer_scale
                              : output                          ? output->scale
                                                                : 1;
    return PickSurfaceScale(snapshot.viewporter ? view.fractional_120 : 0, integer_scale);
}

SettlePlan PlanSettle(const Snapshot& snapshot)
{
    SettlePlan plan;
    plan.views.resize(snapshot.views.size());
    const bool layered = snapshot.shell == Shell::Layer;
    // A layer surface is closed when its output goes away, and the output's removal comes with it;
    // one round trip lets a removal that is on its way arrive before the close is taken as the
    // compositor's wish to end the saver.
    if (std::any_of(snapshot.views.begin(), snapshot.views.end(),
                    [&](const ViewFacts& view) { return ClosedAlone(view, snapshot); })) {
        plan.verdict = layered && !snapshot.removals_awaited ? Verdict::AwaitRemovals : Verdict::Dismissed;
        return plan;
    }
    for (const OutputFacts& output : snapshot.outputs) {
        if (output.removed)
            plan.forget.push_back(output.name);
    }
    std::vector<std::uint32_t> covered;
    for (std::size_t i = 0; i < snapshot.views.size(); ++i) {
        const ViewFacts& view = snapshot.views[i];
        ViewSteps& steps = plan.views[i];
        const OutputFacts* output = OutputOf(view, snapshot);
        if (output && output->removed)
            output = nullptr;
        if (layered && (view.state == SurfaceState::Closed || !output)) {
            steps.destroy = true;
            plan.relayout = true;
            continue;
        }
        if (output)
            covered.push_back(output->name);
        if (view.state == SurfaceState::ConfigureToAnswer) {
            steps.answer_configure = true;
            plan.relayout = true;
        }
        if (view.state != SurfaceState::AwaitingConfigure)
            steps.buffers = BuffersFor(view, output, snapshot);
        plan.relayout = plan.relayout || steps.buffers.has_value();
    }
    if (!layered)
        return plan;
    for (const OutputFacts& output : snapshot.outputs) {
        if (output.ready && !output.removed &&
            std::find(covered.begin(), covered.end(), output.name) == covered.end())
            plan.cover.push_back(output.name);
    }
    return plan;
}

} // namespace sorvane

// Tests of the Wayland window's decisions, without a compositor: what settling the surfaces does
// after each kind of news from the compositor (outputs that come and go, closed surfaces,
// configures, scales, refused buffers), and when each surface commits and how long the window
// waits for frames.
#include "platform/wayland/FramePacing.h"
#include "platform/wayland/SettlePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace sorvane {
namespace {

OutputFacts ReadyOutput(std::uint32_t name, int scale = 1) { return {name, true, false, scale}; }
OutputFacts RemovedOutput(std::uint32_t name) { return {name, true, true, 1}; }

// A surface on the output, every configure answered, showing buffers of that size at scale 1.
ViewFacts ShownView(std::uint32_t output, SurfaceSize size = {1280, 720})
{
    ViewFacts view;
    view.output = output;
    view.state = SurfaceState::Configured;
    view.configured = size;
    view.size = size;
    view.scale = PickSurfaceScale(0, 1);
    return view;
}

ViewFacts With(ViewFacts view, SurfaceState state, SurfaceSize configured)
{
    view.state = state;
    view.configured = configured;
    return view;
}

// A surface on the output that has had no configure yet.
ViewFacts NewView(std::uint32_t output)
{
    ViewFacts view;
    view.output = output;
    return view;
}

Snapshot Layered(std::vector<OutputFacts> outputs, std::vector<ViewFacts> views)
{
    Snapshot snapshot;
    snapshot.shell = Shell::Layer;
    snapshot.outputs = std::move(outputs);
    snapshot.views = std::move(views);
    return snapshot;
}

Snapshot Toplevel(std::vector<OutputFacts> outputs, ViewFacts view)
{
    Snapshot snapshot = Layered(std::move(outputs), {std::move(view)});
    snapshot.shell = Shell::Toplevel;
    return snapshot;
}

BufferTarget Buffers(SurfaceSize size, SurfaceScale scale)
{
    return {size, scale, BufferSize(size.width, size.height, scale)};
}

struct SettleCase {
    const char* what;
    Snapshot snapshot;
    Verdict verdict = Verdict::CarryOn;
    std::vector<std::uint32_t> forget = {};
    std::vector<std::uint32_t> cover = {};
    // One a view, when the verdict is CarryOn.
    std::vector<bool> destroy = {};
    std::vector<bool> answer = {};
    std::vector<std::optional<BufferTarget>> buffers = {};
};

std::vector<SettleCase> SettleCases()
{
    const SurfaceScale one = PickSurfaceScale(0, 1), two = PickSurfaceScale(0, 2),
                       one_and_a_half = PickSurfaceScale(180, 2);
    std::vector<SettleCase> cases = {
        {"nothing new: nothing to do",
         Layered({ReadyOutput(1), ReadyOutput(2)}, {ShownView(1), ShownView(2)}),
         Verdict::CarryOn,
         {},
         {},
         {false, false},
         {false, false},
         {std::nullopt, std::nullopt}},
        {"an output added: it gets a surface of its own",
         Layered({ReadyOutput(1), ReadyOutput(2)}, {ShownView(1)}),
         Verdict::CarryOn,
         {},
         {2},
         {false},
         {false},
         {std::nullopt}},
        {"an output added, its description not complete: no surface yet",
         Layered({ReadyOutput(1), {2, false, false, 1}}, {ShownView(1)}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {false},
         {std::nullopt}},
        {"an output removed: its surface goes, the output is let go, the rain goes on",
         Layered({ReadyOutput(1), RemovedOutput(2)}, {ShownView(1), ShownView(2)}),
         Verdict::CarryOn,
         {2},
         {},
         {false, true},
         {false, false},
         {std::nullopt, std::nullopt}},
        {"the last output removed: its surface goes, and the rain waits for the next",
         Layered({RemovedOutput(1)}, {ShownView(1)}),
         Verdict::CarryOn,
         {1},
         {},
         {true},
         {false},
         {std::nullopt}},
        {"a surface on an output already let go: it goes",
         Layered({ReadyOutput(1)}, {ShownView(1), ShownView(7)}),
         Verdict::CarryOn,
         {},
         {},
         {false, true},
         {false, false},
         {std::nullopt, std::nullopt}},
        {"a surface closed with its output's removal: it goes, the rain goes on",
         Layered({ReadyOutput(1), RemovedOutput(2)},
                 {ShownView(1), With(ShownView(2), SurfaceState::Closed, {1280, 720})}),
         Verdict::CarryOn,
         {2},
         {},
         {false, true},
         {false, false},
         {std::nullopt, std::nullopt}},
        {"a surface closed on an output still there: a removal may be on its way",
         Layered({ReadyOutput(1), ReadyOutput(2)},
                 {ShownView(1), With(ShownView(2), SurfaceState::Closed, {1280, 720})}),
         Verdict::AwaitRemovals},
        {"a configure answered with new buffers at its size",
         Layered({ReadyOutput(1)}, {With(NewView(1), SurfaceState::ConfigureToAnswer, {1280, 720})}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {Buffers({1280, 720}, one)}},
        {"a surface awaiting its first configure: nothing yet",
         Layered({ReadyOutput(1)}, {NewView(1)}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {false},
         {std::nullopt}},
        {"a new size: answered, new buffers",
         Layered({ReadyOutput(1)}, {With(ShownView(1), SurfaceState::ConfigureToAnswer, {1600, 900})}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {Buffers({1600, 900}, one)}},
        {"the same size again: answered, the buffers kept",
         Layered({ReadyOutput(1)}, {With(ShownView(1), SurfaceState::ConfigureToAnswer, {1280, 720})}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {std::nullopt}},
        {"an output's scale goes to 2: buffers of twice the pixels",
         Layered({ReadyOutput(1, 2)}, {ShownView(1)}),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {false},
         {Buffers({1280, 720}, two)}},
        {"a buffer size the memory refused: not asked for again",
         [] {
             ViewFacts view = With(ShownView(1), SurfaceState::ConfigureToAnswer, {1600, 900});
             view.refused_pixels = std::pair{1600, 900};
             return Layered({ReadyOutput(1)}, {view});
         }(),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {std::nullopt}},
        {"a size refused, then another size: asked for",
         [] {
             ViewFacts view = With(ShownView(1), SurfaceState::ConfigureToAnswer, {1920, 1080});
             view.refused_pixels = std::pair{1600, 900};
             return Layered({ReadyOutput(1)}, {view});
         }(),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {Buffers({1920, 1080}, one)}},
        {"the toplevel closed: the rain ends at once",
         Toplevel({ReadyOutput(1)}, With(ShownView(1), SurfaceState::Closed, {1280, 720})),
         Verdict::Dismissed},
        {"a configure of 0 x 0 before any buffers: the stand-in size",
         Toplevel({ReadyOutput(1)}, With(ViewFacts{}, SurfaceState::ConfigureToAnswer, {0, 0})),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {Buffers(FallbackSize, one)}},
        {"a configure of 0 x 0 with buffers: the size in use stays",
         Toplevel({ReadyOutput(1)},
                  With(ShownView(1, {1920, 1080}), SurfaceState::ConfigureToAnswer, {0, 0})),
         Verdict::CarryOn,
         {},
         {},
         {false},
         {true},
         {std::nullopt}},
        {"the toplevel's output removed: it stays, at scale 1 again",
         [] {
             ViewFacts view = ShownView(1);
             view.scale = PickSurfaceScale(0, 2);
             return Toplevel({RemovedOutput(1)}, view);
         }(),
         Verdict::CarryOn,
         {1},
         {},
         {false},
         {false},
         {Buffers({1280, 720}, one)}},
    };
    // The compositor's preferred fractional scale: shown through a viewport where there is one...
    ViewFacts fractional = ShownView(1);
    fractional.fractional_120 = 180;
    Snapshot with_viewporter = Layered({ReadyOutput(1, 2)}, {fractional});
    with_viewporter.viewporter = true;
    cases.push_back({"a fractional scale change: new buffers through a viewport",
                     with_viewporter,
                     Verdict::CarryOn,
                     {},
                     {},
                     {false},
                     {false},
                     {Buffers({1280, 720}, one_and_a_half)}});
    // ...else the integer scale, which the compositor scales down.
    cases.push_back({"a fractional scale with no viewporter: the integer scale",
                     Layered({ReadyOutput(1, 2)}, {fractional}),
                     Verdict::CarryOn,
                     {},
                     {},
                     {false},
                     {false},
                     {Buffers({1280, 720}, two)}});
    Snapshot old_compositor = Layered({ReadyOutput(1, 2)}, {ShownView(1)});
    old_compositor.sets_buffer_scale = false;
    cases.push_back({"a compositor with no buffer scale: scale 1 whatever the output says",
                     old_compositor,
                     Verdict::CarryOn,
                     {},
                     {},
                     {false},
                     {false},
                     {std::nullopt}});
    Snapshot closed_after_round_trip =
        Layered({ReadyOutput(1), ReadyOutput(2)},
                {ShownView(1), With(ShownView(2), SurfaceState::Closed, {1280, 720})});
    closed_after_round_trip.removals_awaited = true;
    cases.push_back({"a surface closed, and no removal came with the round trip: the rain ends",
                     closed_after_round_trip, Verdict::Dismissed});
    cases.push_back({"no output at all: nothing ends", Layered({}, {}), Verdict::CarryOn});
    return cases;
}

TEST(PlanSettle, EachKindOfNewsFromTheCompositorGetsItsAnswer)
{
    for (const SettleCase& c : SettleCases()) {
        const SettlePlan plan = PlanSettle(c.snapshot);
        EXPECT_EQ(plan.verdict, c.verdict) << c.what;
        if (c.verdict != Verdict::CarryOn)
            continue;
        EXPECT_EQ(plan.forget, c.forget) << c.what;
        EXPECT_EQ(plan.cover, c.cover) << c.what;
        ASSERT_EQ(plan.views.size(), c.snapshot.views.size()) << c.what;
        for (std::size_t i = 0; i < plan.views.size(); ++i) {
            EXPECT_EQ(plan.views[i].destroy, c.destroy[i]) << c.what << ", view " << i;
            EXPECT_EQ(plan.views[i].answer_configure, c.answer[i]) << c.what << ", view " << i;
            EXPECT_EQ(plan.views[i].buffers, c.buffers[i]) << c.what << ", view " << i;
        }
        // Anything that changes what is laid out, and nothing else, lays the wall out again.
        const bool changes = std::any_of(plan.views.begin(), plan.views.end(), [](const ViewSteps& steps) {
            return steps.destroy || steps.answer_configure || steps.buffers;
        });
        EXPECT_EQ(plan.relayout, changes) << c.what;
    }
}

using std::chrono::milliseconds;

struct FrameCase {
    const char* what;
    std::vector<FrameFacts> surfaces;
    std::vector<bool> commit;
    FrameWait wait;
    milliseconds timeout{0};
};

TEST(PlanFrames, ASurfaceCommitsOnlyWhenTheCompositorAsksAndTheWindowWaitsOnlyForSurfacesAwake)
{
    const std::vector<FrameCase> cases = {
        {"nothing to show", {{false, std::nullopt}}, {false}, FrameWait::None},
        {"changes, and the compositor takes a frame: committed",
         {{true, std::nullopt}},
         {true},
         FrameWait::None},
        {"changes right after a commit (a flash's black after its colour): waited for",
         {{true, milliseconds(5)}},
         {false},
         FrameWait::ForAFrame,
         AwakeFor - milliseconds(5)},
        {"the only output off (no frame asked for since long): no time limit",
         {{true, milliseconds(150)}},
         {false},
         FrameWait::Forever},
        {"the only output off, nothing new to show: no time limit either",
         {{false, AwakeFor}},
         {false},
         FrameWait::Forever},
        {"one output off, the other takes a frame: committed there, the other not waited for",
         {{true, milliseconds(500)}, {true, std::nullopt}},
         {false, true},
         FrameWait::None},
        {"one output off, the other owes a frame: waited for",
         {{true, milliseconds(500)}, {true, milliseconds(10)}},
         {false, false},
         FrameWait::ForAFrame,
         AwakeFor - milliseconds(10)},
        {"one output off, the other owes a frame with nothing new: no wait",
         {{true, milliseconds(500)}, {false, milliseconds(10)}},
         {false, false},
         FrameWait::None},
        {"two owe a frame: waited for until the later one would be late",
         {{true, milliseconds(10)}, {true, milliseconds(40)}},
         {false, false},
         FrameWait::ForAFrame,
         AwakeFor - milliseconds(40)},
        {"no surface", {}, {}, FrameWait::None},
    };
    for (const FrameCase& c : cases) {
        const FramePlan plan = PlanFrames(c.surfaces);
        EXPECT_EQ(plan.commit, c.commit) << c.what;
        EXPECT_EQ(plan.wait, c.wait) << c.what;
        if (c.wait == FrameWait::ForAFrame) {
            EXPECT_EQ(std::chrono::duration_cast<milliseconds>(plan.timeout), c.timeout) << c.what;
        }
    }
}

} // namespace
} // namespace sorvane

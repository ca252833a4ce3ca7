// The Wayland window: its parts tied together. It opens the surfaces, brings them in line with what
// the compositor says (carrying out the settling plan), lays the rain out over them, shows what
// changed at the compositor's pace, turns events into the program's endings, and shows messages.
#include "platform/wayland/WaylandForm.h"

#include "common/Ending.h"
#include "platform/layout/ScreenLayout.h"
#include "platform/wayland/FramePacing.h"
#include "platform/wayland/Globals.h"
#include "platform/wayland/Input.h"
#include "platform/wayland/Outputs.h"
#include "platform/wayland/SettlePlan.h"
#include "platform/wayland/Views.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace sorvane {

namespace {

// How long a compositor may take to make the toplevel full screen once it is mapped.
constexpr std::chrono::milliseconds FullScreenWait{1000};
// How often the start-up checks again while it waits for the compositor.
constexpr int StartUpPollMilliseconds = 100;

} // namespace

struct WaylandState {
    WaylandState(CanvasForm& on, wl_display* display, std::optional<double> scale, Spread spread_)
        : wall(on), user_scale(scale), spread(spread_), connection(display), input(on),
          globals(outputs, input), views(wall, globals, outputs, relayout)
    {
    }

    CanvasForm& wall;
    std::optional<double> user_scale;
    Spread spread;
    // Something moved, came, went or changed scale: the wall is laid out again.
    bool relayout = false;
    Shell shell = Shell::Layer;
    bool shown = false;
    // The compositor closed a surface for good.
    bool dismissed = false;

    // Let go in the reverse order: surfaces first, the connection last.
    Connection connection;
    Outputs outputs{relayout};
    Input input;
    Globals globals;
    Views views;

    bool Ended() const
    {
        return EndingSignals::Received() || wall.ClickCame() || connection.HungUp() || dismissed;
    }

    Snapshot TakeSnapshot(bool removals_awaited) const;
    void Settle();
    void Carry(const SettlePlan& plan, const std::vector<View*>& planned);
    void LayOut();
    FramePlan Present();
    void WaitFor(const FramePlan& plan, int otherwise_milliseconds);
};

Snapshot WaylandState::TakeSnapshot(bool removals_awaited) const
{
    Snapshot snapshot;
    snapshot.shell = shell;
    snapshot.removals_awaited = removals_awaited;
    snapshot.sets_buffer_scale = globals.SetsBufferScale();
    snapshot.viewporter = globals.Viewporter() != nullptr;
    for (const auto& output : outputs.All())
        snapshot.outputs.push_back({output->name, output->Ready(), output->removed, output->scale});
    for (const auto& view : views.All())
        snapshot.views.push_back(views.FactsOf(*view));
    return snapshot;
}

// Brings the surfaces in line with what the compositor said since the last time.
void WaylandState::Settle()
{
    if (connection.HungUp())
        return;
    std::vector<View*> planned;
    for (const auto& view : views.All())
        planned.push_back(view.get());
    SettlePlan plan = PlanSettle(TakeSnapshot(false));
    if (plan.verdict == Verdict::AwaitRemovals) {
        connection.Roundtrip();
        if (connection.HungUp())
            return;
        plan = PlanSettle(TakeSnapshot(true));
    }
    if (plan.verdict != Verdict::CarryOn) {
        dismissed = true;
        return;
    }
    Carry(plan, planned);
}

void WaylandState::Carry(const SettlePlan& plan, const std::vector<View*>& planned)
{
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (plan.views[i].destroy)
            views.Remove(*planned[i]);
    }
    for (const std::uint32_t name : plan.forget)
        outputs.Forget(name);
    for (const std::uint32_t name : plan.cover)
        views.AddLayer(*outputs.Find(name));
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const ViewSteps& steps = plan.views[i];
        if (steps.destroy)
            continue;
        if (steps.answer_configure)
            views.AnswerConfigure(*planned[i]);
        if (!steps.buffers)
            continue;
        try {
            views.GiveBuffers(*planned[i], *steps.buffers);
        } catch (const RunTimeError&) {
            // With a message up, the surface keeps showing it on the buffers it has.
            if (!wall.MessageUp())
                throw;
        }
    }
    if (plan.relayout || relayout)
        LayOut();
}

void WaylandState::LayOut()
{
    relayout = false;
    std::vector<Monitor> monitors;
    std::vector<Canvas*> placed;
    for (const auto& view : views.All()) {
        if (!view->canvas || !view->size)
            continue;
        Monitor monitor;
        const Output* output = view->output ? outputs.Find(*view->output) : nullptr;
        if (shell == Shell::Layer && output) {
            monitor.area.x = output->X();
            monitor.area.y = output->Y();
        }
        monitor.area.width = view->size->width;
        monitor.area.height = view->size->height;
        monitor.density = view->scale.buffer_scale;
        monitors.push_back(monitor);
        placed.push_back(view->canvas);
    }
    // KWin, for one, sends an output's scale only once the first frames are on it: the densities
    // are the outputs' as they stand, each time.
    wall.Arrange(placed, LayOutScreens(monitors, DesktopUnits::Logical, spread, user_scale));
}

// Commits what changed on every surface the compositor takes a frame for; the plan says how long to
// wait for those that owe one.
FramePlan WaylandState::Present()
{
    if (connection.HungUp())
        return {};
    const FrameClock::time_point now = FrameClock::now();
    std::vector<FrameFacts> facts;
    for (const auto& view : views.All()) {
        Views::TakeChanges(*view);
        facts.push_back(Views::FrameFactsOf(*view, now));
    }
    const FramePlan plan = PlanFrames(facts);
    for (std::size_t i = 0; i < views.All().size(); ++i) {
        if (plan.commit[i])
            views.Commit(*views.All()[i], now);
    }
    connection.Flush();
    return plan;
}

// Waits for events as the plan asks; where it asks for nothing, up to otherwise_milliseconds.
void WaylandState::WaitFor(const FramePlan& plan, int otherwise_milliseconds)
{
    switch (plan.wait) {
    case FrameWait::ForAFrame:
        connection.Pump(static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            1, std::chrono::ceil<std::chrono::milliseconds>(plan.timeout).count())));
        break;
    case FrameWait::Forever:
        connection.Pump(-1);
        break;
    case FrameWait::None:
        connection.Pump(otherwise_milliseconds);
        break;
    }
}

WaylandForm::WaylandForm(const std::string& font_file, wl_display* display, std::optional<double> scale,
                         Spread spread)
    : CanvasForm(font_file), state_(std::make_unique<WaylandState>(*this, display, scale, spread))
{
}

WaylandForm::~WaylandForm() = default;

void WaylandForm::Show()
{
    WaylandState& state = *state_;
    if (state.shown)
        return;
    state.globals.Listen(state.connection.Display());
    // The globals; then what the outputs and the seat say of themselves.
    state.connection.Roundtrip();
    state.connection.Roundtrip();
    if (state.connection.HungUp())
        throw ProgramEnd{ExitClean};
    if (!state.globals.Compositor() || !state.globals.Shm())
        throw RunTimeError("the Wayland compositor offers no surfaces in shared memory");

    if (state.globals.LayerShell()) {
        // With no output yet, the rain waits for the first (see ProcessEvents).
        state.shell = Shell::Layer;
        state.Settle();
    } else if (state.globals.WmBase()) {
        std::cerr << "sorvane: the Wayland compositor offers no layer shell: one full-screen window covers "
                     "one output, below whatever the compositor keeps above full-screen windows\n";
        state.shell = Shell::Toplevel;
        state.views.AddToplevel();
    } else {
        throw RunTimeError(
            "the Wayland compositor offers neither layer-shell surfaces nor xdg-shell windows");
    }
    state.connection.Flush();

    // No buffer may be attached before a surface's first configure; the rain takes its size from
    // every surface's, so it waits for all of them.
    const auto all_configured = [&] {
        return std::all_of(state.views.All().begin(), state.views.All().end(),
                           [](const std::unique_ptr<View>& view) { return view->buffers != nullptr; });
    };
    do {
        state.connection.Pump(StartUpPollMilliseconds);
        state.Settle();
        if (state.Ended())
            throw ProgramEnd{ExitClean};
    } while (!all_configured());
    state.shown = true;
    state.Present();
    if (state.shell == Shell::Layer)
        return;
    // A compositor may grant the full-screen request only once the window is mapped, which takes a
    // buffer (sway does): the rain takes its scale from the window's size, so it waits for the
    // screen's size a little while.
    const View& toplevel = *state.views.All().front();
    const auto give_up = std::chrono::steady_clock::now() + FullScreenWait;
    while (toplevel.window != WindowState::FullScreen && std::chrono::steady_clock::now() < give_up) {
        state.WaitFor(state.Present(), StartUpPollMilliseconds / 2);
        state.Settle();
        if (state.Ended())
            throw ProgramEnd{ExitClean};
    }
    state.Present();
}

void WaylandForm::PresentChanges() { state_->Present(); }

void WaylandForm::ProcessEvents()
{
    WaylandState& state = *state_;
    // What could be shown went at once; then the events, and what they let be shown.
    state.connection.Pump(0);
    for (;;) {
        if (state.Ended())
            throw ProgramEnd{ExitClean};
        state.Settle();
        if (state.Ended())
            throw ProgramEnd{ExitClean};
        const FramePlan plan = state.Present();
        // With no output to draw on, the rain waits for one, as long as it takes.
        if (!HasScreens()) {
            state.connection.Pump(-1);
            continue;
        }
        if (plan.wait == FrameWait::None)
            return;
        state.WaitFor(plan, 0);
    }
}

MessagePlace WaylandForm::BeginMessage(const std::string&)
{
    const WaylandState& state = *state_;
    if (!state.shown || state.connection.HungUp() || state.views.Empty() ||
        wl_display_get_error(state.connection.Display()))
        return MessagePlace::Nowhere;
    return MessagePlace::OwnScreens;
}

bool WaylandForm::AwaitMessageEvents()
{
    WaylandState& state = *state_;
    try {
        // Nothing changes on its own: with the message shown, only events are waited for.
        state.WaitFor(state.Present(), -1);
        state.Settle();
    } catch (const RunTimeError&) {
        // The connection is gone, and the message with it; it has been written to stderr.
        return false;
    }
    return !state.Ended();
}

} // namespace sorvane

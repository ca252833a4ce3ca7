// The window's surfaces (see Views.h).
#include "platform/wayland/Views.h"

#include "common/Ending.h"

#include "platform/wayland/Globals.h"
#include "platform/wayland/Outputs.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>

#include <algorithm>

namespace sorvane {

namespace {

constexpr const char* LayerNamespace = "sorvane";

View& ViewFrom(void* data) { return *static_cast<View*>(data); }

void Configured(View& view, std::uint32_t serial)
{
    if (view.state == SurfaceState::Closed)
        return;
    view.state = SurfaceState::ConfigureToAnswer;
    view.configure_serial = serial;
}

const zwlr_layer_surface_v1_listener layer_listener = {
    // configure
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
        View& view = ViewFrom(data);
        view.configured = {static_cast<int>(width), static_cast<int>(height)};
        Configured(view, serial);
    },
    // closed
    [](void* data, zwlr_layer_surface_v1*) { ViewFrom(data).state = SurfaceState::Closed; },
};

const xdg_surface_listener shell_surface_listener = {
    [](void* data, xdg_surface*, std::uint32_t serial) { Configured(ViewFrom(data), serial); },
};

const xdg_toplevel_listener toplevel_listener = {
    // configure: its size and states, which the xdg_surface's configure then makes whole
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        View& view = ViewFrom(data);
        view.configured = {width, height};
        view.configured_window = WindowState::Windowed;
        const auto* first = static_cast<const std::uint32_t*>(states->data);
        for (const auto* entry = first; entry != first + states->size / sizeof(std::uint32_t); ++entry) {
            if (*entry == XDG_TOPLEVEL_STATE_FULLSCREEN)
                view.configured_window = WindowState::FullScreen;
        }
    },
    // close
    [](void* data, xdg_toplevel*) { ViewFrom(data).state = SurfaceState::Closed; },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {}, // configure_bounds
    [](void*, xdg_toplevel*, wl_array*) {},                  // wm_capabilities
};

const wl_surface_listener surface_listener = {
    // enter: the toplevel takes the scale of the output it is on
    [](void* data, wl_surface*, wl_output* entered) {
        View& view = ViewFrom(data);
        if (view.role != Shell::Toplevel)
            return;
        if (const Output* output = view.outputs->Find(entered))
            view.output = output->name;
        *view.changed = true;
    },
    [](void*, wl_surface*, wl_output*) {}, // leave
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    // preferred_buffer_scale
    [](void* data, wl_surface*, std::int32_t factor) {
        ViewFrom(data).preferred_buffer_scale = factor;
        *ViewFrom(data).changed = true;
    },
    [](void*, wl_surface*, std::uint32_t) {}, // preferred_buffer_transform
#endif
};

const wp_fractional_scale_v1_listener fractional_listener = {
    // preferred_scale
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        ViewFrom(data).fractional_120 = scale;
        *ViewFrom(data).changed = true;
    },
};

const wl_callback_listener frame_listener = {
    // done: the compositor takes the next frame
    [](void* data, wl_callback*, std::uint32_t) { ViewFrom(data).frame.reset(); },
};

} // namespace

View::~View()
{
    if (canvas)
        wall.RemovePanel(*canvas);
}

// A surface of our own, told its preferred scale where the compositor has one to tell.
std::unique_ptr<View> Views::NewView(Shell role)
{
    auto view = std::make_unique<View>(wall_, role);
    view->changed = &changed_;
    view->outputs = &outputs_;
    view->surface.reset(wl_compositor_create_surface(globals_.Compositor()));
    wl_surface_add_listener(view->surface.get(), &surface_listener, view.get());
    if (wp_fractional_scale_manager_v1* manager = globals_.FractionalScale()) {
        view->fractional.reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(manager, view->surface.get()));
        wp_fractional_scale_v1_add_listener(view->fractional.get(), &fractional_listener, view.get());
    }
    return view;
}

void Views::AddLayer(const Output& output)
{
    std::unique_ptr<View> view = NewView(Shell::Layer);
    view->output = output.name;
    view->layer.reset(
        zwlr_layer_shell_v1_get_layer_surface(globals_.LayerShell(), view->surface.get(), output.output.get(),
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, LayerNamespace));
    zwlr_layer_surface_v1* layer = view->layer.get();
    zwlr_layer_surface_v1_add_listener(layer, &layer_listener, view.get());
    zwlr_layer_surface_v1_set_anchor(
        layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    // Over panels, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // Keys go to the saver, which ignores them, and never to the window underneath.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // No buffer may be attached before the first configure, which this commit asks for.
    wl_surface_commit(view->surface.get());
    views_.push_back(std::move(view));
}

void Views::AddToplevel()
{
    std::unique_ptr<View> view = NewView(Shell::Toplevel);
    view->shell_surface.reset(xdg_wm_base_get_xdg_surface(globals_.WmBase(), view->surface.get()));
    xdg_surface_add_listener(view->shell_surface.get(), &shell_surface_listener, view.get());
    view->toplevel.reset(xdg_surface_get_toplevel(view->shell_surface.get()));
    xdg_toplevel_add_listener(view->toplevel.get(), &toplevel_listener, view.get());
    xdg_toplevel_set_title(view->toplevel.get(), "Form1");
    xdg_toplevel_set_app_id(view->toplevel.get(), "sorvane");
    // Asked before the first commit, so that the first configure already carries the screen's size
    // and nothing is ever drawn at another.
    xdg_toplevel_set_fullscreen(view->toplevel.get(), nullptr);
    wl_surface_commit(view->surface.get());
    views_.push_back(std::move(view));
}

void Views::Remove(const View& view)
{
    std::erase_if(views_, [&](const std::unique_ptr<View>& known) { return known.get() == &view; });
    changed_ = true;
}

ViewFacts Views::FactsOf(const View& view) const
{
    ViewFacts facts;
    facts.output = view.output;
    facts.state = view.state;
    facts.configured = view.configured;
    facts.size = view.size;
    facts.scale = view.scale;
    facts.fractional_120 = view.fractional_120;
    facts.preferred_buffer_scale = view.preferred_buffer_scale;
    facts.refused_pixels = view.refused_pixels;
    return facts;
}

void Views::AnswerConfigure(View& view)
{
    if (view.layer)
        zwlr_layer_surface_v1_ack_configure(view.layer.get(), view.configure_serial);
    else
        xdg_surface_ack_configure(view.shell_surface.get(), view.configure_serial);
    view.state = SurfaceState::Configured;
    view.window = view.configured_window;
    // The compositor waits for a commit after the answer, even where nothing changed.
    if (view.buffers)
        view.buffers->ChangedAll();
}

void Views::GiveBuffers(View& view, const BufferTarget& target)
{
    std::unique_ptr<ShmBuffers> made;
    try {
        made = std::make_unique<ShmBuffers>(globals_.Shm(), target.pixels.first, target.pixels.second);
    } catch (const RunTimeError&) {
        view.refused_pixels = target.pixels;
        throw;
    }
    view.buffers = std::move(made);
    view.refused_pixels.reset();
    view.size = target.size;
    view.scale = target.scale;
    wl_surface* surface = view.surface.get();
    if (target.scale.viewport) {
        if (!view.viewport)
            view.viewport.reset(wp_viewporter_get_viewport(globals_.Viewporter(), surface));
        wp_viewport_set_destination(view.viewport.get(), target.size.width, target.size.height);
        wl_surface_set_buffer_scale(surface, 1);
    } else {
        view.viewport.reset();
        if (globals_.SetsBufferScale())
            wl_surface_set_buffer_scale(surface, target.scale.integer_scale);
    }
    // Nothing below shows through: a compositor may leave what is under the surface unpainted.
    wl_region* opaque = wl_compositor_create_region(globals_.Compositor());
    wl_region_add(opaque, 0, 0, target.size.width, target.size.height);
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);
    if (!view.canvas)
        view.canvas = &wall_.AddPanel();
    wall_.ResizePanel(*view.canvas, target.pixels.first, target.pixels.second);
}

void Views::TakeChanges(View& view)
{
    if (view.buffers)
        view.buffers->Changed(view.canvas->TakeChanges());
}

FrameFacts Views::FrameFactsOf(const View& view, FrameClock::time_point now)
{
    FrameFacts facts;
    facts.unshown = view.buffers && view.buffers->Unshown();
    if (view.frame)
        facts.waiting = now - view.frame_asked;
    return facts;
}

void Views::Commit(View& view, FrameClock::time_point now)
{
    wl_surface* surface = view.surface.get();
    if (!view.buffers || !view.buffers->Attach(surface, *view.canvas, globals_.DamagesInBufferPixels()))
        return;
    view.frame.reset(wl_surface_frame(surface));
    wl_callback_add_listener(view.frame.get(), &frame_listener, &view);
    view.frame_asked = now;
    wl_surface_commit(surface);
}

} // namespace sorvane

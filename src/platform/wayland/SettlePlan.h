// What the window does to bring its surfaces in line with what the compositor said since the last
// time, decided from a snapshot alone (no Wayland), so that each decision can be tested: which
// surfaces go, which outputs get a surface, which configures are answered, which surfaces get new
// buffers (at what size and scale), and whether the rain ends. The window carries the plan out.
#pragma once

#include "platform/wayland/SurfaceScale.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane {

// Where the surfaces live: a layer surface per output, or one full-screen toplevel where the
// compositor has no layer shell.
enum class Shell { Layer, Toplevel };

// What the compositor has told a surface, in the order it can happen.
enum class SurfaceState {
    AwaitingConfigure, // no buffer may be attached yet
    ConfigureToAnswer, // a configure came and is not acknowledged yet
    Configured,        // every configure is acknowledged
    Closed,            // the compositor closed it for good
};

// A surface's size in logical units; 0 x 0 in a configure leaves the size to the client.
struct SurfaceSize {
    int width = 0;
    int height = 0;
    bool operator==(const SurfaceSize&) const = default;
};

// The size a toplevel takes while the compositor leaves it to us and it has none yet.
constexpr SurfaceSize FallbackSize{640, 480};

struct OutputFacts {
    std::uint32_t name = 0; // in the registry
    bool ready = false;     // described: done, and its position known
    bool removed = false;   // its global is gone
    int scale = 1;          // wl_output.scale
};

struct ViewFacts {
    // The layer surface's output, or the output the toplevel entered (its registry name).
    std::optional<std::uint32_t> output;
    SurfaceState state = SurfaceState::AwaitingConfigure;
    SurfaceSize configured; // the size the last configure asked for
    // What its buffers were made for; nullopt before it has any.
    std::optional<SurfaceSize> size;
    SurfaceScale scale;
    std::uint32_t fractional_120 = 0; // wp_fractional_scale_v1.preferred_scale; 0: none told
    int preferred_buffer_scale = 0;   // wl_surface.preferred_buffer_scale; 0: none told
    // Buffers of this many pixels could not be had; asking again would only fail again.
    std::optional<std::pair<int, int>> refused_pixels;
};

struct Snapshot {
    Shell shell = Shell::Layer;
    // A round trip since the last plan has let any output removal that was on its way arrive.
    bool removals_awaited = false;
    bool sets_buffer_scale = true; // wl_surface.set_buffer_scale is there
    bool viewporter = false;       // a fractional scale can be shown through wp_viewport
    std::vector<OutputFacts> outputs;
    std::vector<ViewFacts> views;
};

enum class Verdict {
    CarryOn,
    // A layer surface was closed on an output that is still there: that may be the output going
    // away, with its removal still on the way. Plan again after a round trip.
    AwaitRemovals,
    // The compositor closed a surface for good: the rain ends. (Outputs that all go leave the rain
    // waiting for the next one.)
    Dismissed,
};

// New buffers for a surface: its size in logical units, its scale and the buffer's pixels.
struct BufferTarget {
    SurfaceSize size;
    SurfaceScale scale;
    std::pair<int, int> pixels;
    bool operator==(const BufferTarget&) const = default;
};

struct ViewSteps {
    bool destroy = false;
    bool answer_configure = false;
    std::optional<BufferTarget> buffers;
};

struct SettlePlan {
    Verdict verdict = Verdict::CarryOn;
    std::vector<ViewSteps> views;      // one a view of the snapshot, in its order
    std::vector<std::uint32_t> forget; // outputs to let go, their removal followed
    std::vector<std::uint32_t> cover;  // outputs that get a layer surface of their own
    // Anything that changes where or how the rain is drawn (the wall is laid out again).
    bool relayout = false;
};

SettlePlan PlanSettle(const Snapshot& snapshot);

// The scale a surface takes: the compositor's fractional scale where it can be shown, else its
// preferred buffer scale, else its output's, else 1.
SurfaceScale ScaleFor(const ViewFacts& view, const OutputFacts* output, const Snapshot& snapshot);

} // namespace sorvane

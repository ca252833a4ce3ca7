// The outputs the compositor offers, as they come and go: each wl_output with what it says of
// itself (its position, from xdg-output where the compositor has it, else wl_output geometry; its
// integer scale) and whether its global has been removed. An output that goes is marked removed
// when its global goes, and let go once the window has dropped what it had on it (Forget).
// Dependencies: libwayland-client, xdg-output.
#pragma once

#include "platform/wayland/Proxies.h"

#include <cstdint>
#include <memory>
#include <vector>

struct wl_registry;

namespace sorvane {

struct Output {
    std::uint32_t name = 0; // in the registry
    Owned<wl_output> output;
    Owned<zxdg_output_v1> xdg_output;
    int geometry_x = 0;
    int geometry_y = 0;
    int logical_x = 0;
    int logical_y = 0;
    bool has_logical_position = false;
    int scale = 1;
    bool done = false;    // its description is complete
    bool removed = false; // its global is gone
    bool* changed = nullptr;

    // Ready for a surface once the compositor has said where it is.
    bool Ready() const { return done && !removed && (!xdg_output || has_logical_position); }
    int X() const { return has_logical_position ? logical_x : geometry_x; }
    int Y() const { return has_logical_position ? logical_y : geometry_y; }
};

class Outputs {
  public:
    // changed: set whenever an output moves, comes, goes or changes scale.
    explicit Outputs(bool& changed) : changed_(changed) {}

    // A wl_output global: bound and watched.
    void Add(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    // A global went: the output among them is marked removed. False when it was none of them.
    bool Remove(std::uint32_t name);
    // From now on positions come from xdg-output, for the outputs there are and those to come.
    void Watch(zxdg_output_manager_v1* manager);
    // Lets the output go (its global's removal has been followed).
    void Forget(std::uint32_t name);

    Output* Find(std::uint32_t name) const;
    Output* Find(const wl_output* output) const;
    const std::vector<std::unique_ptr<Output>>& All() const { return outputs_; }

  private:
    void WatchOne(Output& output);

    bool& changed_;
    zxdg_output_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};

} // namespace sorvane

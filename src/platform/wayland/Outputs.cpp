// The outputs as they come and go (see Outputs.h).
#include "platform/wayland/Outputs.h"

#include "xdg-output-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <algorithm>

namespace sorvane {

namespace {

Output& OutputFrom(void* data) { return *static_cast<Output*>(data); }

const wl_output_listener output_listener = {
    // geometry: the position that counts where there is no xdg-output
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {
        OutputFrom(data).geometry_x = x;
        OutputFrom(data).geometry_y = y;
    },
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}, // mode
    // done
    [](void* data, wl_output*) {
        OutputFrom(data).done = true;
        *OutputFrom(data).changed = true;
    },
    // scale
    [](void* data, wl_output*, std::int32_t factor) { OutputFrom(data).scale = factor; },
    [](void*, wl_output*, const char*) {}, // name
    [](void*, wl_output*, const char*) {}, // description
};

const zxdg_output_v1_listener xdg_output_listener = {
    // logical_position
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        Output& output = OutputFrom(data);
        output.logical_x = x;
        output.logical_y = y;
        output.has_logical_position = true;
        *output.changed = true;
    },
    [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}, // logical_size: the surface's own counts
    // done: before version 3 the end of a change; wl_output.done from then on
    [](void* data, zxdg_output_v1*) { *OutputFrom(data).changed = true; },
    [](void*, zxdg_output_v1*, const char*) {}, // name
    [](void*, zxdg_output_v1*, const char*) {}, // description
};

} // namespace

void Outputs::Add(wl_registry* registry, std::uint32_t name, std::uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->name = name;
    output->changed = &changed_;
    output->output.reset(static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 4))));
    wl_output_add_listener(output->output.get(), &output_listener, output.get());
    WatchOne(*output);
    outputs_.push_back(std::move(output));
}

bool Outputs::Remove(std::uint32_t name)
{
    Output* output = Find(name);
    if (!output)
        return false;
    output->removed = true;
    changed_ = true;
    return true;
}

void Outputs::Watch(zxdg_output_manager_v1* manager)
{
    manager_ = manager;
    for (auto& output : outputs_)
        WatchOne(*output);
}

void Outputs::WatchOne(Output& output)
{
    if (!manager_ || output.xdg_output)
        return;
    output.xdg_output.reset(zxdg_output_manager_v1_get_xdg_output(manager_, output.output.get()));
    zxdg_output_v1_add_listener(output.xdg_output.get(), &xdg_output_listener, &output);
}

void Outputs::Forget(std::uint32_t name)
{
    std::erase_if(outputs_, [&](const std::unique_ptr<Output>& known) { return known->name == name; });
}

Output* Outputs::Find(std::uint32_t name) const
{
    for (const auto& output : outputs_)
        if (output->name == name)
            return output.get();
    return nullptr;
}

Output* Outputs::Find(const wl_output* wanted) const
{
    for (const auto& output : outputs_)
        if (output->output.get() == wanted)
            return output.get();
    return nullptr;
}

} // namespace sorvane

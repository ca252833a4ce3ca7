// Sits between one Wayland client and the real compositor and passes every message both ways, with
// the file descriptors that go with them. On a command it adds an event of its own, or holds some
// back, where the compositor cannot be made to do so here: sway 1.7's headless outputs cannot be
// unplugged nor powered off (wlroots 0.15 refuses to disable them), and nothing there closes a
// layer surface alone. It also counts the frames the client shows on each surface. Commands, one a
// line, on the named pipe (N: the Nth wl_output global, from 1, in the order offered):
//   remove N   the output is removed (global_remove)
//   close N    the layer surface on the output is closed (zwlr_layer_surface_v1.closed)
//   off N|*    the output (or every one) is off as a client sees it: the frame callbacks of the
//              surfaces on it are held back, as a compositor does not answer them for an output
//              that is off or hidden
//   on N|*     the output is on again: what was held back goes, and each surface's next frame is
//              timed ("resumed SURFACE N MS", milliseconds after the command)
//   frames N|* answers "frames N|* SHOWN EARLY SURFACES": the commits that showed a buffer on the
//              surfaces on the output (or on every surface), how many of them came while the frame
//              callback of the surface's commit before was still awaited, and how many surfaces
//              there are now
//   ping       an xdg_wm_base.ping; "pong SERIAL" once the client answers (the answer stays here)
//   hangup     the client's connection is closed, as a locker that stops its saver does
// Each command but hangup answers a line ("done COMMAND" unless said otherwise). The compositor
// never hears of these: to it, the client just destroys what it was told went away, and a frame
// callback answered late is a client that draws late.
// Usage: wayland_proxy SOCKET_NAME COMMAND_PIPE   (the socket goes into XDG_RUNTIME_DIR; "ready" on
// stdout once it listens). Dependencies: POSIX sockets only; the wire format is read by hand.
#include "wayland_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using wire::Message;
using wire::Send;
using wire::Stream;
using wire::String;
using wire::Word;

// Request and event codes of the messages the proxy reads.
constexpr std::uint16_t CompositorCreateSurface = 0;
constexpr std::uint16_t SurfaceDestroy = 0;
constexpr std::uint16_t SurfaceAttach = 1;
constexpr std::uint16_t SurfaceFrame = 3;
constexpr std::uint16_t SurfaceCommit = 6;
constexpr std::uint16_t LayerShellGetLayerSurface = 0;
constexpr std::uint16_t WmBasePong = 3;
constexpr std::uint16_t CallbackDone = 0;
constexpr std::uint16_t DisplayDeleteId = 1;
// Serials of the proxy's own pings, far above any the compositor hands out here.
constexpr std::uint32_t FirstPing = 0x7f000000;

using Clock = std::chrono::steady_clock;

struct Surface {
    std::uint32_t output = 0;   // client id of the wl_output its layer surface is on; 0: none
    bool attached = false;      // a buffer attached since the last commit
    std::uint32_t asked = 0;    // a frame callback asked for since the last commit
    std::uint32_t awaited = 0;  // the frame callback of the last commit, until its done goes
    long shown = 0;             // commits that showed a buffer
    long early = 0;             // of them, made while the callback of the commit before was awaited
    bool timing = false;        // since "on": its next frame is timed
    Clock::time_point on_since; // when "on" came
};

// An event held back, and the surface it belongs to.
struct Held {
    std::uint32_t surface = 0;
    std::vector<std::uint8_t> bytes;
};

// What the proxy learns from the two streams.
struct Objects {
    std::vector<std::uint32_t> registries;                // client ids of wl_registry objects
    std::vector<std::uint32_t> output_globals;            // names of wl_output globals, in order
    std::map<std::uint32_t, std::string> interfaces;      // client object id -> interface bound
    std::map<std::uint32_t, std::uint32_t> bound_globals; // client object id -> global name
    std::map<std::uint32_t, std::uint32_t> layer_outputs; // layer surface id -> its wl_output's id
    std::map<std::uint32_t, Surface> surfaces;            // wl_surface id -> what it did
    std::map<std::uint32_t, std::uint32_t> callbacks;     // frame callback id -> its wl_surface's id
    bool all_off = false;
    std::set<std::uint32_t> off_globals; // wl_output globals that are off
    std::set<std::uint32_t> held_ids;    // callbacks whose done is held back
    std::vector<Held> held;
    std::uint32_t next_ping = FirstPing;
};

bool IsA(const Objects& objects, std::uint32_t object, const char* interface)
{
    const auto known = objects.interfaces.find(object);
    return known != objects.interfaces.end() && known->second == interface;
}

// The output's place among the wl_output globals, from 1; 0 when the surface is on none.
std::size_t OutputIndex(const Objects& objects, const Surface& surface)
{
    const auto bound = objects.bound_globals.find(surface.output);
    if (bound == objects.bound_globals.end())
        return 0;
    for (std::size_t i = 0; i < objects.output_globals.size(); ++i)
        if (objects.output_globals[i] == bound->second)
            return i + 1;
    return 0;
}

bool IsOff(const Objects& objects, const Surface& surface)
{
    if (objects.all_off)
        return true;
    const auto bound = objects.bound_globals.find(surface.output);
    return bound != objects.bound_globals.end() && objects.off_globals.count(bound->second);
}

void Commit(std::uint32_t id, Surface& surface, const Objects& objects)
{
    if (surface.attached) {
        ++surface.shown;
        if (surface.awaited)
            ++surface.early;
        if (surface.timing) {
            surface.timing = false;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - surface.on_since).count();
            std::printf("resumed %u %zu %.1f\n", id, OutputIndex(objects, surface), ms);
            std::fflush(stdout);
        }
    }
    if (surface.asked)
        surface.awaited = surface.asked;
    surface.asked = 0;
    surface.attached = false;
}

// False when the request stays here (the answer to the proxy's own ping).
bool ReadRequest(Objects& objects, const std::uint8_t* message)
{
    const std::uint32_t object = Word(message);
    const std::uint32_t opcode = Word(message + 4) & 0xFFFF;
    const std::uint8_t* args = message + 8;
    if (object == 1 && opcode == 1) { // wl_display.get_registry
        objects.registries.push_back(Word(args));
        return true;
    }
    for (std::uint32_t registry : objects.registries) {
        if (object == registry && opcode == 0) { // wl_registry.bind(name, interface, version, id)
            std::size_t words = 0;
            const std::string interface = String(args + 4, &words);
            const std::uint32_t id = Word(args + 4 + 4 * words + 4);
            objects.interfaces[id] = interface;
            objects.bound_globals[id] = Word(args);
            return true;
        }
    }
    if (IsA(objects, object, "zwlr_layer_shell_v1") && opcode == LayerShellGetLayerSurface) {
        // get_layer_surface(id, surface, output, ...)
        objects.layer_outputs[Word(args)] = Word(args + 8);
        objects.surfaces[Word(args + 4)].output = Word(args + 8);
    } else if (IsA(objects, object, "wl_compositor") && opcode == CompositorCreateSurface) {
        objects.surfaces[Word(args)] = Surface{};
    } else if (IsA(objects, object, "xdg_wm_base") && opcode == WmBasePong && Word(args) >= FirstPing) {
        std::printf("pong %u\n", Word(args));
        std::fflush(stdout);
        return false;
    } else if (const auto known = objects.surfaces.find(object); known != objects.surfaces.end()) {
        Surface& surface = known->second;
        if (opcode == SurfaceDestroy) {
            objects.surfaces.erase(known);
        } else if (opcode == SurfaceAttach) {
            surface.attached = Word(args) != 0;
        } else if (opcode == SurfaceFrame) {
            surface.asked = Word(args);
            objects.callbacks[Word(args)] = object;
        } else if (opcode == SurfaceCommit) {
            Commit(object, surface, objects);
        }
    }
    return true;
}

// The frame callback's done reaches the client: the surface may show its next frame.
void Done(Objects& objects, std::uint32_t callback)
{
    const auto known = objects.callbacks.find(callback);
    if (known == objects.callbacks.end())
        return;
    const auto surface = objects.surfaces.find(known->second);
    if (surface != objects.surfaces.end() && surface->second.awaited == callback)
        surface->second.awaited = 0;
    objects.callbacks.erase(known);
}

// The client's object with this id is gone: the id may come back as anything.
void Forget(Objects& objects, std::uint32_t id)
{
    objects.callbacks.erase(id);
    objects.surfaces.erase(id);
    objects.layer_outputs.erase(id);
    objects.interfaces.erase(id);
    objects.bound_globals.erase(id);
}

// False when the event is held back (a frame callback of a surface on an output that is off).
bool ReadEvent(Objects& objects, const std::uint8_t* message)
{
    const std::uint32_t object = Word(message);
    const std::uint32_t opcode = Word(message + 4) & 0xFFFF;
    const std::size_t size = Word(message + 4) >> 16;
    for (std::uint32_t registry : objects.registries) {
        if (object == registry && opcode == 0) { // wl_registry.global(name, interface, version)
            std::size_t words = 0;
            if (String(message + 12, &words) == "wl_output")
                objects.output_globals.push_back(Word(message + 8));
            return true;
        }
    }
    // The id's deletion follows its done, held back or not; passed on, the id is free for the
    // client's next object, which may be of another kind.
    if (object == 1 && opcode == DisplayDeleteId) {
        const std::uint32_t id = Word(message + 8);
        if (objects.held_ids.count(id)) {
            objects.held.push_back({objects.callbacks[id], {message, message + size}});
            return false;
        }
        Forget(objects, id);
        return true;
    }
    const auto callback = objects.callbacks.find(object);
    if (callback == objects.callbacks.end() || opcode != CallbackDone)
        return true;
    const auto surface = objects.surfaces.find(callback->second);
    if (surface != objects.surfaces.end() && IsOff(objects, surface->second)) {
        objects.held_ids.insert(object);
        objects.held.push_back({callback->second, {message, message + size}});
        return false;
    }
    Done(objects, object);
    return true;
}

// Passes on every whole message of the stream that is not kept back, reading each; keeps a partial
// one back.
bool Pass(Stream& stream, int to, Objects& objects, bool (*read)(Objects&, const std::uint8_t*))
{
    std::size_t whole = 0;
    std::vector<std::uint8_t> passed;
    while (stream.bytes.size() - whole >= 8) {
        const std::size_t size = Word(stream.bytes.data() + whole + 4) >> 16;
        if (size < 8 || stream.bytes.size() - whole < size)
            break;
        const std::uint8_t* message = stream.bytes.data() + whole;
        if (read(objects, message))
            passed.insert(passed.end(), message, message + size);
        whole += size;
    }
    stream.bytes.erase(stream.bytes.begin(), stream.bytes.begin() + static_cast<std::ptrdiff_t>(whole));
    // Descriptors travel with bytes only; they go with the next message passed.
    return passed.empty() || Send(to, passed.data(), passed.size(), stream.fds);
}

// Sends what was held back for surfaces that are on now; the rest stays held.
void Release(Objects& objects, int client)
{
    std::vector<Held> still;
    std::vector<std::uint8_t> bytes;
    for (Held& held : objects.held) {
        const auto surface = objects.surfaces.find(held.surface);
        if (surface != objects.surfaces.end() && IsOff(objects, surface->second)) {
            still.push_back(std::move(held));
            continue;
        }
        const std::uint32_t object = Word(held.bytes.data());
        const std::uint32_t id = object == 1 ? Word(held.bytes.data() + 8) : object;
        if (object != 1) {
            Done(objects, id);
        } else {
            objects.held_ids.erase(id);
            Forget(objects, id);
        }
        bytes.insert(bytes.end(), held.bytes.begin(), held.bytes.end());
    }
    objects.held = std::move(still);
    std::vector<int> no_fds;
    if (!bytes.empty())
        Send(client, bytes.data(), bytes.size(), no_fds);
}

// The surfaces a command names: those on the Nth output, or all of them for "*".
template <typename Each> void ForSurfaces(Objects& objects, const std::string& which, Each each)
{
    const std::size_t index = which == "*" ? 0 : static_cast<std::size_t>(std::atoi(which.c_str()));
    for (auto& [id, surface] : objects.surfaces) {
        if (which == "*" || OutputIndex(objects, surface) == index)
            each(id, surface);
    }
}

// Carries out one command; the events go to the client between whole messages.
void Command(const std::string& line, Objects& objects, int client, bool& hang_up)
{
    std::istringstream words(line);
    std::string verb, which;
    words >> verb >> which;
    std::vector<int> no_fds;
    if (verb == "hangup") {
        hang_up = true;
        return;
    }
    if (verb == "ping") {
        for (const auto& [id, interface] : objects.interfaces) {
            if (interface == "xdg_wm_base") {
                const auto ping = Message(id, 0, {objects.next_ping});
                Send(client, ping.data(), ping.size(), no_fds);
            }
        }
        std::printf("done ping %u\n", objects.next_ping++);
        std::fflush(stdout);
        return;
    }
    if (verb == "frames") {
        long shown = 0, early = 0, surfaces = 0;
        ForSurfaces(objects, which, [&](std::uint32_t, const Surface& surface) {
            shown += surface.shown;
            early += surface.early;
            ++surfaces;
        });
        std::printf("frames %s %ld %ld %ld\n", which.c_str(), shown, early, surfaces);
        std::fflush(stdout);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(std::atoi(which.c_str()));
    const bool all = which == "*" && (verb == "off" || verb == "on");
    if (!all && (index < 1 || index > objects.output_globals.size())) {
        std::fprintf(stderr, "wayland_proxy: no output %s\n", which.c_str());
        return;
    }
    const std::uint32_t name = all ? 0 : objects.output_globals[index - 1];
    if (verb == "remove") {
        for (std::uint32_t registry : objects.registries) {
            const auto event = Message(registry, 1, {name});
            Send(client, event.data(), event.size(), no_fds);
        }
    } else if (verb == "close") {
        for (const auto& [surface, output] : objects.layer_outputs) {
            if (objects.bound_globals.count(output) && objects.bound_globals[output] == name) {
                const auto event = Message(surface, 1, {});
                Send(client, event.data(), event.size(), no_fds);
            }
        }
    } else if (verb == "off") {
        if (all)
            objects.all_off = true;
        else
            objects.off_globals.insert(name);
    } else if (verb == "on") {
        const Clock::time_point now = Clock::now();
        ForSurfaces(objects, which, [&](std::uint32_t, Surface& surface) {
            if (IsOff(objects, surface)) {
                surface.timing = true;
                surface.on_since = now;
            }
        });
        if (all) {
            objects.all_off = false;
            objects.off_globals.clear();
        } else {
            objects.off_globals.erase(name);
        }
        Release(objects, client);
    }
    std::printf("done %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_proxy SOCKET_NAME COMMAND_PIPE\n");
        return 2;
    }
    const char* upstream = std::getenv("WAYLAND_DISPLAY");
    const int listener = wire::Listen(wire::SocketPath(argv[1]));
    const int commands = open(argv[2], O_RDWR | O_CLOEXEC);
    if (!upstream || listener < 0 || commands < 0) {
        std::fprintf(stderr, "wayland_proxy: cannot listen, reach WAYLAND_DISPLAY or read %s\n", argv[2]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = wire::Connect(wire::SocketPath(upstream));
    if (client < 0 || server < 0) {
        std::fprintf(stderr, "wayland_proxy: cannot connect the client to the compositor\n");
        return 1;
    }
    Objects objects;
    Stream from_client, from_server;
    std::string pending_command;
    bool hang_up = false;
    while (!hang_up) {
        pollfd watched[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {commands, POLLIN, 0}};
        if (poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents) {
            if (!wire::Receive(client, from_client) || !Pass(from_client, server, objects, ReadRequest))
                break;
        }
        if (watched[1].revents) {
            if (!wire::Receive(server, from_server) || !Pass(from_server, client, objects, ReadEvent))
                break;
        }
        if (watched[2].revents) {
            char buffer[256];
            const ssize_t length = read(commands, buffer, sizeof buffer);
            if (length > 0)
                pending_command.append(buffer, static_cast<std::size_t>(length));
            std::size_t end;
            while ((end = pending_command.find('\n')) != std::string::npos) {
                Command(pending_command.substr(0, end), objects, client, hang_up);
                pending_command.erase(0, end + 1);
            }
        }
    }
    close(client);
    close(server);
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}

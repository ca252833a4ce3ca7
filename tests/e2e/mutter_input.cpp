// Presses keys and the pointer's button on GNOME's mutter through its remote-desktop interface on
// the session bus: a headless mutter has no input devices, and offers no protocol for virtual ones.
// Its devices exist as long as its session, which lives as long as the bus connection: it stays,
// with "ready" on stdout once the devices are there, and carries out commands, one a line, from the
// named pipe:
//   move       moves the pointer a little
//   click      moves the pointer a little, then presses and releases the left button
//   key CODE   presses and releases a key (a Linux input event code)
// Usage: mutter_input COMMAND_PIPE. Dependencies: GIO (GDBus).
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* Service = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* SessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int LeftButton = 0x110; // BTN_LEFT
constexpr guint32 LeftShift = 42; // KEY_LEFTSHIFT: plugs the keyboard in, and types nothing

GVariant* Call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* arguments)
{
    GError* error = nullptr;
    GVariant* result = g_dbus_connection_call_sync(bus, Service, path, interface, method, arguments, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!result) {
        std::fprintf(stderr, "mutter_input: %s: %s\n", method, error->message);
        std::exit(1);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mutter_input COMMAND_PIPE\n");
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "mutter_input: no session bus: %s\n", error->message);
        return 1;
    }
    GVariant* created = Call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                             "CreateSession", nullptr);
    const char* session = nullptr;
    g_variant_get(created, "(&o)", &session);
    const std::string path = session;
    g_variant_unref(created);
    g_variant_unref(Call(bus, path.c_str(), SessionInterface, "Start", nullptr));
    // Mutter plugs a device in with its first event; a client that starts later then finds both
    // on the seat, rather than a click that comes before it has bound the pointer.
    g_variant_unref(Call(bus, path.c_str(), SessionInterface, "NotifyPointerMotionRelative",
                         g_variant_new("(dd)", 1.0, 1.0)));
    for (const gboolean pressed : {gboolean{TRUE}, gboolean{FALSE}})
        g_variant_unref(Call(bus, path.c_str(), SessionInterface, "NotifyKeyboardKeycode",
                             g_variant_new("(ub)", LeftShift, pressed)));
    std::printf("ready\n");
    std::fflush(stdout);
    // Opened for writing too, so that the pipe never reads as ended between two writers.
    std::fstream commands(argv[1], std::ios::in | std::ios::out);
    std::string line;
    while (std::getline(commands, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "move" || verb == "click")
            g_variant_unref(Call(bus, path.c_str(), SessionInterface, "NotifyPointerMotionRelative",
                                 g_variant_new("(dd)", 1.0, 1.0)));
        if (verb == "click") {
            for (const gboolean pressed : {gboolean{TRUE}, gboolean{FALSE}})
                g_variant_unref(Call(bus, path.c_str(), SessionInterface, "NotifyPointerButton",
                                     g_variant_new("(ib)", LeftButton, pressed)));
        } else if (verb == "key") {
            guint32 code = 0;
            words >> code;
            for (const gboolean pressed : {gboolean{TRUE}, gboolean{FALSE}})
                g_variant_unref(Call(bus, path.c_str(), SessionInterface, "NotifyKeyboardKeycode",
                                     g_variant_new("(ub)", code, pressed)));
        }
        std::printf("done %s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}

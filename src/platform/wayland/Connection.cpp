// The connection to the compositor (see Connection.h).
#include "platform/wayland/Connection.h"

#include "common/Ending.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sorvane {

namespace {

std::string ConnectionLost(wl_display* display)
{
    const int error = wl_display_get_error(display);
    if (error != EPROTO)
        return std::string("lost the connection to the Wayland compositor: ") + std::strerror(error);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return std::string("the Wayland compositor refused a request (") + (interface ? interface->name : "?") +
           " error " + std::to_string(code) + ")";
}

bool IsHangUp(int error) { return error == EPIPE || error == ECONNRESET; }

} // namespace

wl_display* ConnectWayland() { return wl_display_connect(nullptr); }

Connection::~Connection() { wl_display_disconnect(display_); }

void Connection::Check()
{
    if (const int error = wl_display_get_error(display_)) {
        if (!IsHangUp(error))
            throw RunTimeError(ConnectionLost(display_));
        hung_up_ = true;
    }
}

void Connection::Flush()
{
    // A full socket (a compositor slow to read) is no failure: the rest goes with the next flush. A
    // closed one is found out by the next read too.
    if (hung_up_ || wl_display_flush(display_) >= 0 || errno == EAGAIN)
        return;
    if (!IsHangUp(errno))
        throw RunTimeError(ConnectionLost(display_));
    hung_up_ = true;
}

void Connection::Pump(int timeout_milliseconds)
{
    if (hung_up_)
        return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            break;
    }
    if (!wl_display_get_error(display_)) {
        Flush();
        const std::optional<std::chrono::milliseconds> timeout =
            timeout_milliseconds < 0 ? std::nullopt
                                     : std::optional(std::chrono::milliseconds(timeout_milliseconds));
        if (WaitForInput(wl_display_get_fd(display_), timeout) == Woken::Readable)
            wl_display_read_events(display_);
        else
            wl_display_cancel_read(display_);
        wl_display_dispatch_pending(display_);
    }
    Check();
}

void Connection::Roundtrip()
{
    if (!hung_up_ && wl_display_roundtrip(display_) < 0)
        Check();
}

} // namespace sorvane

// The connection to the compositor: sending what is queued, waiting for and reading events, and
// telling a hang-up (the compositor closed it, as some lockers stop their saver: no failure) from a
// lost or refused connection (a run-time error). A wait ends as soon as an event, SIGTERM or
// SIGINT comes, with no timer when none is asked for.
// Dependencies: libwayland-client, the wait of posix/EndingSignals.h.
#pragma once

#include "platform/posix/EndingSignals.h"

struct wl_display;

namespace sorvane {

class Connection {
  public:
    // Takes the connection over; catches SIGTERM and SIGINT from here on.
    explicit Connection(wl_display* display) : display_(display) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* Display() const { return display_; }
    // The compositor closed the connection.
    bool HungUp() const { return hung_up_; }

    // Sends what is queued. Throws RunTimeError when the connection is lost.
    void Flush();
    // Sends what is queued, waits for events up to timeout_milliseconds (0: only what is there;
    // negative: until something comes) and handles them. Throws RunTimeError when the connection
    // is lost or the compositor refused a request.
    void Pump(int timeout_milliseconds);
    // Waits until the compositor has handled everything sent so far and its answers are handled.
    void Roundtrip();

  private:
    void Check();

    wl_display* display_;
    bool hung_up_ = false;
    EndingSignals signals_;
};

// The compositor that WAYLAND_DISPLAY names (or the default socket); nullptr when none answers.
wl_display* ConnectWayland();

} // namespace sorvane

// The X11 window: a canvas window drawn into one image shared with the X server, of which only what
// changed is shown. On its own it is a borderless window over every RandR monitor with a panel on
// each, follows the monitors as they come and go, and holds the keyboard and the pointer; hosted,
// the host's window is one screen of one panel. While nobody can see it (DPMS, the window hidden)
// the rain stands still. A click, the window closed, the host's window destroyed, SIGTERM or SIGINT
// end the program; keys do nothing. Dependencies: Xlib, MIT-SHM and RandR, FreeType.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/layout/ScreenLayout.h"
#include "platform/posix/EndingSignals.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenPower.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class ImageSurface;

class X11Form : public CanvasForm {
  public:
    // Takes the display over (see OpenX11Display). host_window: the id of a window to draw into
    // instead of opening our own (0: our own). scale: the user's density, which wins over the
    // desktop's. spread: a rain on each monitor, or one over all of them (our own window only).
    X11Form(Display* display, const std::string& font_file, std::uintptr_t host_window,
            std::optional<double> scale, Spread spread = Spread::PerMonitor);
    ~X11Form() override;
    X11Form(const X11Form&) = delete;
    X11Form& operator=(const X11Form&) = delete;

    void Show() override;

  private:
    struct Events {
        bool end = false;
        bool resized = false;
        bool moved = false; // our own window was configured, maybe at another place
        bool exposed = false;
        bool monitors = false; // RandR told of a change
    };

    // A panel: its monitor and its part of the window, in the window's coordinates.
    struct Part {
        NamedMonitor place;
        Canvas* canvas = nullptr;
    };

    // Where TakeEvents looks: only at what has been read from the connection already (all that
    // the server sent before its last answer), or at the connection too, which costs a read.
    enum class EventSource { AlreadyRead, Connection };

    void PresentChanges() override;
    void ProcessEvents() override;
    MessagePlace BeginMessage(const std::string& caption) override;
    bool AwaitMessageEvents() override;

    void OpenOwnWindow();
    // An image at the window's size, keeping what was drawn as far as it still fits, with a panel
    // on each monitor's part of it (the whole of it, hosted), grouped into the screens; false when
    // the image and the parts are already those.
    bool AttachSurface();
    // The monitors as they are now; false when they are those already covered.
    bool ReadMonitors();
    // Moves and sizes our own window over the monitors there are.
    void PlaceOver();
    // Takes the keyboard and the pointer where it does not hold them yet, until the time to try is up.
    void TakeInput();
    // Shows what changed; true when it did, and so waited for the server's answer.
    bool Present();
    // Handles the events that have come; true in end when one asks the program to end.
    Events TakeEvents(EventSource source);
    // Ends the program, or answers a resize, an exposure or new monitors with a repaint.
    void Answer(const Events& events);
    // Until an event or an ending signal comes, or the time is up (none: no time limit).
    void WaitForEvents(std::optional<std::chrono::milliseconds> timeout);
    // Whether the window can be seen now; asks DPMS at most once a second.
    Drawing Seen();

    Display* display_;
    Window host_window_;
    std::optional<double> scale_;
    Spread spread_;
    Density density_;
    EndingSignals signals_;
    std::vector<NamedMonitor> monitors_;
    std::vector<Part> parts_;
    int randr_events_ = -1;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    Cursor cursor_ = 0;
    GC gc_ = nullptr;
    Atom delete_window_ = 0;
    std::unique_ptr<ImageSurface> surface_;
    Sight sight_;
    bool presented_ = false; // the last frame's changes were shown
    bool keyboard_held_ = false;
    bool pointer_held_ = false;
    // Until when the keyboard and pointer are still asked for; none once held, or given up.
    std::optional<std::chrono::steady_clock::time_point> taking_input_until_;
};

} // namespace sorvane

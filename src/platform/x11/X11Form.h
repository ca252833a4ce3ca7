// Linux desktop window: Xlib plus the canvas window, a wall of one panel. Stands in for the
// full-screen window and its device context: a borderless window over every monitor (or a window
// that a host such as xscreensaver hands us), an invisible pointer, and the panel drawn straight
// into an image the X server shares with us, of which only what changed is shown after each frame.
// No vsync: the pace is the rain's own pause. A click, the window manager closing the window,
// SIGTERM or SIGINT end the program at the next event processing, and so does the host destroying
// its window; keys and pointer motion do nothing. The desktop's density (Xft.dpi, or the user's
// -scale) scales the picture. While no one can see the window (the monitors powered down, as DPMS
// reports; the window unmapped or wholly covered, as a host hides its window) the rain stands
// still inside the event processing, which waits and looks again once a second or at the next
// event. A message takes the window in place of the rain (the message screen), once on each
// monitor, with the window named after its caption; hosted, it is the text alone in the host's
// window, until the host ends the program (a host holds the keyboard and pointer).
// Only under X11: where no X server answers, the saver uses its own Wayland window instead.
// Dependencies: Xlib, MIT-SHM and RandR, FreeType through the canvas.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/posix/EndingSignals.h"
#include "platform/x11/ScreenPower.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sorvane {

class ImageSurface;

class X11Form : public CanvasForm {
  public:
    // Takes the display over (see OpenX11Display). host_window: the id of a window to draw into
    // instead of opening our own (0: our own). scale: the user's density, which wins over the
    // desktop's.
    X11Form(Display* display, const std::string& font_file, std::uintptr_t host_window,
            std::optional<double> scale);
    ~X11Form() override;
    X11Form(const X11Form&) = delete;
    X11Form& operator=(const X11Form&) = delete;

    void Show() override;
    void Maximize() override;

  private:
    struct Events {
        bool end = false;
        bool resized = false;
        bool exposed = false;
    };

    // Where TakeEvents looks: only at what has been read from the connection already (all that
    // the server sent before its last answer), or at the connection too, which costs a read.
    enum class EventSource { AlreadyRead, Connection };

    void PresentChanges() override;
    void ProcessEvents() override;
    MessagePlace BeginMessage(const std::string& caption) override;
    bool AwaitMessageEvents() override;
    std::vector<Rect> MessageAreas(const Canvas& panel) override;

    void OpenOwnWindow();
    // An image at the window's size, keeping what was drawn as far as it still fits.
    void AttachSurface();
    // Shows what changed; true when it did, and so waited for the server's answer.
    bool Present();
    // Handles the events that have come; true in end when one asks the program to end.
    Events TakeEvents(EventSource source);
    // Ends the program, or answers a resize or an exposure with a repaint.
    void Answer(const Events& events);
    // Until an event or an ending signal comes, or the time is up (none: no time limit).
    void WaitForEvents(std::optional<std::chrono::milliseconds> timeout);
    // Whether the window can be seen now; asks DPMS at most once a second.
    Drawing Seen();

    Display* display_;
    Window host_window_;
    std::optional<double> scale_;
    EndingSignals signals_;
    Canvas& panel_;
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
};

} // namespace sorvane

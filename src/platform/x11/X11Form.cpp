// The X11 window (see X11Form.h).
#include "platform/x11/X11Form.h"

#include "common/Ending.h"
#include "platform/x11/Displays.h"
#include "platform/x11/HostWatch.h"
#include "platform/x11/ImageSurface.h"
#include "platform/x11/WindowProperties.h"
#include "platform/x11/XErrorTrap.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace sorvane {

namespace {

// How long a window manager may take to map the window; past it the rain starts regardless.
constexpr std::chrono::milliseconds MapWait{1000};

Visibility VisibilityOf(int state)
{
    switch (state) {
    case VisibilityFullyObscured:
        return Visibility::FullyObscured;
    case VisibilityPartiallyObscured:
        return Visibility::PartlyObscured;
    default:
        return Visibility::Unobscured;
    }
}

// A 16 x 16 pointer whose every pixel is transparent: no data bit and no mask bit set.
Cursor InvisibleCursor(Display* display, Window window)
{
    constexpr unsigned Side = 16;
    const char bits[Side * Side / 8] = {};
    Pixmap blank = XCreateBitmapFromData(display, window, bits, Side, Side);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
    return cursor;
}

std::optional<MessageKey> MessageKeyOf(KeySym key)
{
    switch (key) {
    case XK_Return:
        return MessageKey::Return;
    case XK_KP_Enter:
        return MessageKey::KeypadEnter;
    case XK_space:
        return MessageKey::Space;
    case XK_Escape:
        return MessageKey::Escape;
    default:
        return std::nullopt;
    }
}

constexpr long OwnWindowEvents = ButtonPressMask | StructureNotifyMask | ExposureMask | VisibilityChangeMask;

// How long the keyboard and pointer are asked for while another program holds them (a menu open, a
// drag under way): a little, so that the rain never waits for them.
constexpr std::chrono::milliseconds TakeInputFor{1000};

} // namespace

X11Form::X11Form(Display* display, const std::string& font_file, std::uintptr_t host_window,
                 std::optional<double> scale, Spread spread)
    : CanvasForm(font_file), display_(display), host_window_(host_window), scale_(scale), spread_(spread)
{
}

X11Form::~X11Form()
{
    if (keyboard_held_)
        XUngrabKeyboard(display_, CurrentTime);
    if (pointer_held_)
        XUngrabPointer(display_, CurrentTime);
    // The image goes before the connection; the canvas draws into it no more.
    surface_.reset();
    if (gc_)
        XFreeGC(display_, gc_);
    if (cursor_)
        XFreeCursor(display_, cursor_);
    if (window_ && window_ != host_window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void X11Form::Show()
{
    if (window_)
        return;
    // Our own window is mapped by the time OpenOwnWindow returns, or soon after.
    Mapping mapping = Mapping::Mapped;
    if (host_window_) {
        XWindowAttributes attributes{};
        {
            XErrorTrap trap(display_);
            if (!XGetWindowAttributes(display_, host_window_, &attributes) || trap.Caught())
                throw RunTimeError("cannot draw into window " + std::to_string(host_window_));
        }
        window_ = host_window_;
        visual_ = attributes.visual;
        depth_ = attributes.depth;
        width_ = attributes.width;
        height_ = attributes.height;
        mapping = attributes.map_state == IsViewable ? Mapping::Mapped : Mapping::Unmapped;
        FollowHostWindow(display_, window_);
    } else {
        randr_events_ = WatchMonitors(display_);
        ReadMonitors();
        OpenOwnWindow();
    }
    density_ = scale_ ? Density(*scale_) : DesktopDensity(display_);
    sight_ = Sight(ProbeDpms(display_), mapping);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    AttachSurface();
    Present();
    if (!host_window_) {
        taking_input_until_ = std::chrono::steady_clock::now() + TakeInputFor;
        TakeInput();
    }
}

bool X11Form::ReadMonitors()
{
    std::vector<NamedMonitor> monitors = MonitorsToCover(RandrMonitors(display_), WholeScreen(display_));
    if (monitors == monitors_)
        return false;
    monitors_ = std::move(monitors);
    return true;
}

void X11Form::OpenOwnWindow()
{
    // Placed over the monitors from the start, so that it covers them even where no window manager
    // carries out the full-screen state, and black until something is drawn.
    const Desktop desktop = DesktopOf(monitors_, WholeScreen(display_));
    const Rect& area = desktop.area;
    const int screen = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    width_ = area.width;
    height_ = area.height;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen);
    attributes.event_mask = OwnWindowEvents;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), 0, depth_,
                            InputOutput, visual_, CWBackPixel | CWEventMask, &attributes);
    if (!window_)
        throw RunTimeError("cannot open the screen window");
    cursor_ = InvisibleCursor(display_, window_);
    XDefineCursor(display_, window_, cursor_);
    // Asked before the window is mapped, the full-screen state comes with the mapping: the window
    // is at the screen's size already, so nothing waits.
    SetWindowProperties(display_, window_,
                        WindowLook{.title = "Form1",
                                   .area = area,
                                   .frame = WindowFrame::Borderless,
                                   .layer = WindowLayer::OnTop,
                                   .taskbar = TaskbarEntry::Skipped,
                                   .size = FullScreenRequestFor(desktop) == FullScreenRequest::Ask
                                               ? WindowSize::FullScreen
                                               : WindowSize::AsPlaced});
    delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &delete_window_, 1);
    XMapRaised(display_, window_);

    // What is put into a window before it is mapped is lost; wait for it, a little. The check reads
    // all that has come, so the wait is for what comes next.
    const auto give_up = std::chrono::steady_clock::now() + MapWait;
    XEvent event;
    while (!XCheckTypedWindowEvent(display_, window_, MapNotify, &event)) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0 || WaitForInput(ConnectionNumber(display_), left) == Woken::EndingSignal)
            break;
    }
}

void X11Form::PlaceOver()
{
    // With no monitor left, nothing can be seen of the window wherever it is.
    if (monitors_.empty())
        return;
    const Desktop desktop = DesktopOf(monitors_, WholeScreen(display_));
    const Rect& area = desktop.area;
    AskFullScreen(display_, window_,
                  FullScreenRequestFor(desktop) == FullScreenRequest::Ask ? WindowSize::FullScreen
                                                                          : WindowSize::AsPlaced);
    XMoveResizeWindow(display_, window_, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height));
    width_ = area.width;
    height_ = area.height;
}

bool X11Form::AttachSurface()
{
    // The monitors' parts of the window, which stands where the window manager put it; hosted, the
    // whole window.
    const int width = std::max(width_, 1), height = std::max(height_, 1);
    std::vector<NamedMonitor> places;
    if (host_window_) {
        places.push_back({0, {0, 0, width, height}});
    } else {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        places = PartsOver(monitors_, {x, y, width, height});
    }
    const bool same_places =
        places.size() == parts_.size() &&
        std::equal(places.begin(), places.end(), parts_.begin(),
                   [](const NamedMonitor& place, const Part& part) { return place == part.place; });
    if (surface_ && surface_->Width() == width && surface_->Height() == height && same_places)
        return false;

    // A monitor's panel stays with it, and so does its rain; a new monitor gets a panel of its own.
    std::vector<Part> parts;
    for (const NamedMonitor& place : places) {
        const auto kept = std::find_if(parts_.begin(), parts_.end(), [&](const Part& part) {
            return part.canvas && part.place.name == place.name;
        });
        if (kept != parts_.end()) {
            parts.push_back({place, kept->canvas});
            kept->canvas = nullptr;
        } else {
            parts.push_back({place, &AddPanel()});
        }
    }
    for (const Part& gone : parts_)
        if (gone.canvas)
            RemovePanel(*gone.canvas);
    parts_ = std::move(parts);

    // A new image each time: each panel keeps what still fits of its part of the old one, which goes
    // once they have all moved over.
    auto surface = std::make_unique<ImageSurface>(display_, visual_, depth_, width, height);
    std::vector<Canvas*> canvases;
    std::vector<Monitor> monitors;
    for (const Part& part : parts_) {
        const Rect& area = part.place.area;
        std::uint32_t* first =
            surface->Pixels() + static_cast<std::size_t>(area.y) * (surface->PitchBytes() / 4) + area.x;
        AttachPanel(*part.canvas, first, area.width, area.height, surface->PitchBytes());
        canvases.push_back(part.canvas);
        monitors.push_back({area, density_.Scale()});
    }
    surface_ = std::move(surface);
    Arrange(canvases, LayOutScreens(monitors, DesktopUnits::Pixels, host_window_ ? Spread::Span : spread_,
                                    std::nullopt));
    // A new image is black, and so is our own window where nothing has been shown (its
    // background): a panel with nothing on its black needs neither a fill (the canvas leaves black
    // memory as it is) nor a showing, which spares the start 8 MB of page faults on each side of the
    // connection on a 1080p screen. A host's window may show anything, so it is painted.
    if (!host_window_ && ShowsOnlyBlack()) {
        for (const Part& part : parts_)
            part.canvas->TakeChanges();
    }
    return true;
}

bool X11Form::Present()
{
    std::vector<Rect> changed;
    for (const Part& part : parts_) {
        std::vector<Rect> areas = part.canvas->TakeChanges();
        const Rect& place = part.place.area;
        if (place.x != 0 || place.y != 0) {
            for (Rect& area : areas) {
                area.x += place.x;
                area.y += place.y;
            }
        }
        if (changed.empty())
            changed = std::move(areas);
        else
            changed.insert(changed.end(), areas.begin(), areas.end());
    }
    if (changed.empty() || HostWindowGone())
        return false;
    surface_->Show(window_, gc_, changed);
    return true;
}

void X11Form::TakeInput()
{
    if (!taking_input_until_)
        return;
    if (!keyboard_held_)
        keyboard_held_ =
            XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!pointer_held_)
        pointer_held_ = XGrabPointer(display_, window_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                     None, cursor_, CurrentTime) == GrabSuccess;
    if (keyboard_held_ && pointer_held_) {
        taking_input_until_.reset();
    } else if (std::chrono::steady_clock::now() >= *taking_input_until_) {
        taking_input_until_.reset();
        std::cerr << "sorvane: another program holds the " << (keyboard_held_ ? "pointer" : "keyboard")
                  << (keyboard_held_ || pointer_held_ ? "" : " and the pointer")
                  << "; what is typed or clicked may reach the windows under the rain\n";
    }
}

X11Form::Events X11Form::TakeEvents(EventSource source)
{
    Events events;
    // Waiting for the server's answer has read everything it sent before; asking the connection
    // again each frame would cost reads that find nothing.
    const int mode = source == EventSource::AlreadyRead ? QueuedAlready : QueuedAfterFlush;
    while (XEventsQueued(display_, mode) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
        case ButtonPress:
            // A host takes its own clicks; on our window any button counts.
            if (event.xbutton.window != host_window_)
                NoteClick();
            break;
        case KeyPress:
            if (const std::optional<MessageKey> key = MessageKeyOf(XLookupKeysym(&event.xkey, 0)))
                NoteKey(*key);
            break;
        case ClientMessage:
            events.end = events.end || (event.xclient.format == 32 &&
                                        static_cast<Atom>(event.xclient.data.l[0]) == delete_window_);
            break;
        case ConfigureNotify:
            if (event.xconfigure.window != window_)
                break;
            if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                events.resized = true;
            }
            // Our own window moved (by its window manager, after the monitors changed): its parts
            // over the monitors are looked at again.
            events.moved = events.moved || !host_window_;
            break;
        case Expose:
            events.exposed = events.exposed || event.xexpose.window == window_;
            break;
        case DestroyNotify:
            NoteHostWindowEvent(event);
            break;
        case MapNotify:
        case UnmapNotify:
            if (event.xany.window == window_)
                sight_.Map(event.type == MapNotify ? Mapping::Mapped : Mapping::Unmapped);
            break;
        case VisibilityNotify:
            if (event.xvisibility.window == window_)
                sight_.See(VisibilityOf(event.xvisibility.state));
            break;
        default:
            events.monitors = MonitorsMayHaveChanged(event, randr_events_) || events.monitors;
            break;
        }
    }
    events.end = events.end || HostWindowGone() || EndingSignals::Received();
    return events;
}

void X11Form::WaitForEvents(std::optional<std::chrono::milliseconds> timeout)
{
    // Events read already (with a DPMS answer, say) would not make the connection readable.
    if (XPending(display_) == 0)
        WaitForInput(ConnectionNumber(display_), timeout);
}

Drawing X11Form::Seen()
{
    const Sight::Clock::time_point now = Sight::Clock::now();
    if (sight_.DpmsDue(now))
        sight_.DpmsSays(QueryDpms(display_, sight_.Dpms()), now);
    return sight_.Now();
}

void X11Form::Answer(const Events& events)
{
    if (events.end || ClickCame())
        throw ProgramEnd{ExitClean};
    // Monitors that came or went: the window over those there are, a panel on each.
    const bool monitors_changed = events.monitors && !host_window_ && ReadMonitors();
    if (monitors_changed)
        PlaceOver();
    // A size change and the exposures that come with it are answered with one repaint. The X
    // server paints what is exposed of our window in its black, which is all a canvas with nothing
    // on its black shows.
    const bool laid_out_anew = (events.resized || monitors_changed || events.moved) && AttachSurface();
    // What was shown where no panel is now (a monitor gone) goes too.
    if (laid_out_anew && !host_window_)
        XClearWindow(display_, window_);
    if (laid_out_anew || events.resized || (events.exposed && !(ShowsOnlyBlack() && !host_window_))) {
        for (const Part& part : parts_)
            part.canvas->MarkAllChanged();
        Present();
    }
}

void X11Form::PresentChanges() { presented_ = Present(); }

void X11Form::ProcessEvents()
{
    Answer(TakeEvents(presented_ ? EventSource::AlreadyRead : EventSource::Connection));
    TakeInput();
    // With no monitor at all the rain waits here until one comes, with no timer; unseen, it waits
    // where it stands, and carries on from there.
    for (;;) {
        if (!HasScreens())
            WaitForEvents(std::nullopt);
        else if (Seen() == Drawing::Wait)
            WaitForEvents(Sight::LookAgain);
        else
            break;
        Answer(TakeEvents(EventSource::Connection));
    }
}

MessagePlace X11Form::BeginMessage(const std::string& caption)
{
    if (!window_ || parts_.empty())
        return MessagePlace::Nowhere;
    if (host_window_)
        return MessagePlace::HostWindow;
    // The window that shows the message carries its caption, and takes the keys that answer it.
    SetWindowTitle(display_, window_, caption);
    XSelectInput(display_, window_, OwnWindowEvents | KeyPressMask);
    // Without a window manager nobody else gives the window the keyboard.
    XErrorTrap trap(display_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    return MessagePlace::OwnScreens;
}

bool X11Form::AwaitMessageEvents()
{
    Present();
    WaitForEvents(std::nullopt);
    const Events events = TakeEvents(EventSource::Connection);
    if (events.end)
        return false;
    // A new image gets the message drawn on it anew.
    const bool monitors_changed = events.monitors && !host_window_ && ReadMonitors();
    if (monitors_changed)
        PlaceOver();
    const bool laid_out_anew = (events.resized || monitors_changed || events.moved) && AttachSurface();
    if (!laid_out_anew && events.exposed) {
        for (const Part& part : parts_)
            part.canvas->MarkAllChanged();
    }
    return !parts_.empty();
}

} // namespace sorvane

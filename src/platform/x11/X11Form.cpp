// The X11 window (see X11Form.h).
#include "platform/x11/X11Form.h"

#include "common/Ending.h"
#include "platform/x11/Displays.h"
#include "platform/x11/HostWatch.h"
#include "platform/x11/ImageSurface.h"
#include "platform/x11/WindowProperties.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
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

} // namespace

X11Form::X11Form(Display* display, const std::string& font_file, std::uintptr_t host_window,
                 std::optional<double> scale)
    : CanvasForm(font_file), display_(display), host_window_(host_window), scale_(scale), panel_(AddPanel())
{
}

X11Form::~X11Form()
{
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
        OpenOwnWindow();
    }
    SetPanelDensity(panel_, scale_ ? Density(*scale_) : DesktopDensity(display_));
    sight_ = Sight(ProbeDpms(display_), mapping);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    AttachSurface();
    Present();
}

void X11Form::OpenOwnWindow()
{
    // Placed over the monitors from the start, so that it covers them even where no window manager
    // carries out the full-screen state, and black until something is drawn.
    const Desktop desktop = DesktopArea(display_);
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

// Full screen from the start: see OpenOwnWindow.
void X11Form::Maximize() {}

void X11Form::AttachSurface()
{
    if (surface_ && surface_->Width() == width_ && surface_->Height() == height_)
        return;
    auto surface =
        std::make_unique<ImageSurface>(display_, visual_, depth_, std::max(width_, 1), std::max(height_, 1));
    // The panel keeps what still fits, from the old image, which goes once it has moved over.
    AttachPanel(panel_, surface->Pixels(), surface->Width(), surface->Height(), surface->PitchBytes());
    surface_ = std::move(surface);
    FitAreaTo(panel_);
    // A new image is black, and so is our own window where nothing has been shown (its
    // background): a panel with nothing on its black needs neither a fill (the canvas leaves black
    // memory as it is) nor a showing, which spares the start 8 MB of page faults on each side of the
    // connection on a 1080p screen. A host's window may show anything, so it is painted.
    if (!host_window_ && ShowsOnlyBlack())
        panel_.TakeChanges();
}

bool X11Form::Present()
{
    const std::vector<Rect> changed = panel_.TakeChanges();
    if (changed.empty() || HostWindowGone())
        return false;
    surface_->Show(window_, gc_, changed);
    return true;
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
            if (event.xconfigure.window == window_ &&
                (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                events.resized = true;
            }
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
    // A size change and the exposures that come with it are answered with one repaint. The X
    // server paints what is exposed of our window in its black, which is all a canvas with nothing
    // on its black shows.
    if (events.resized)
        AttachSurface();
    if (events.resized || (events.exposed && !(ShowsOnlyBlack() && !host_window_))) {
        panel_.MarkAllChanged();
        Present();
    }
}

void X11Form::PresentChanges() { presented_ = Present(); }

void X11Form::ProcessEvents()
{
    Answer(TakeEvents(presented_ ? EventSource::AlreadyRead : EventSource::Connection));
    // Unseen, the rain waits here, where it stands, and carries on from there.
    while (Seen() == Drawing::Wait) {
        WaitForEvents(Sight::LookAgain);
        Answer(TakeEvents(EventSource::Connection));
    }
}

MessagePlace X11Form::BeginMessage(const std::string& caption)
{
    if (!window_)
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
    if (events.resized)
        AttachSurface();
    else if (events.exposed)
        panel_.MarkAllChanged();
    return true;
}

std::vector<Rect> X11Form::MessageAreas(const Canvas& panel)
{
    const Rect whole{0, 0, panel.Width(), panel.Height()};
    if (host_window_)
        return {whole};
    // A message on each monitor the window covers, rather than one across the gap between two.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    std::vector<Rect> areas;
    for (const Rect& monitor : MonitorAreas(display_)) {
        const Rect area = Intersection({monitor.x - x, monitor.y - y, monitor.width, monitor.height}, whole);
        if (!area.Empty())
            areas.push_back(area);
    }
    if (areas.empty())
        areas.push_back(whole);
    return areas;
}

} // namespace sorvane

#include "platform/sdl/SdlForm.h"

#include "common/Ending.h"
#include "platform/canvas/MessageText.h"
#include "platform/sdl/Density.h"
#include "platform/sdl/Displays.h"
#include "platform/sdl/HostWatch.h"
#include "platform/sdl/MessageBox.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvane {

namespace {

// A refused connection is tried this many times, this far apart, before the saver decides that no
// X server answers (seen on a live Xvfb as a saver ending with "no X server answers").
constexpr int ConnectTries = 6;
constexpr Uint32 ConnectRetryMilliseconds = 100;

[[noreturn]] void Fail(const std::string& what) { throw RunTimeError(what + ": " + SDL_GetError()); }

bool X11WindowOf(SDL_Window* window, Display*& display, Window& x_window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return true;
}

// The desktop's density, as the window's display publishes it; 1 where it says nothing.
double DesktopScale(SDL_Window* window)
{
    Display* display = nullptr;
    Window x_window = 0;
    if (!X11WindowOf(window, display, x_window))
        return 1.0;
    const char* resources = XResourceManagerString(display);
    return resources ? ScaleFromXResources(resources).value_or(1.0) : 1.0;
}

// Asked of the window manager before the window is mapped, full screen comes with the mapping. The
// window is made at the screen's size already, so there is no new size to wait for, and the window
// needs one surface only. (Asked of SDL after mapping, it waits a tenth of a second for a change
// that never comes.)
void AskFullScreenBeforeMapping(SDL_Window* window)
{
    Display* display = nullptr;
    Window x_window = 0;
    if (!X11WindowOf(window, display, x_window))
        return;
    Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, x_window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<unsigned char*>(&full_screen), 1);
}

// The window's own background, which the X server paints wherever nothing has been shown yet.
void PaintBackgroundBlack(SDL_Window* window)
{
    Display* display = nullptr;
    Window x_window = 0;
    if (X11WindowOf(window, display, x_window))
        XSetWindowBackground(display, x_window, BlackPixel(display, DefaultScreen(display)));
}

// True when no page of the memory has been written yet, so that all of it reads as zero: a fresh
// shared-memory segment (what SDL makes a window's surface of) or fresh memory from the system.
// Pages that were never written are not resident; a page that is may hold anything.
bool NeverWritten(const void* memory, std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (reinterpret_cast<std::uintptr_t>(memory) % page != 0)
        return false;
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(memory), bytes, resident.data()) != 0)
        return false;
    return std::none_of(resident.begin(), resident.end(), [](unsigned char flags) { return flags & 1; });
}

// True for an event that asks the program to end, other than a click.
bool Ends(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: // also what SIGTERM and SIGINT become
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_SYSWMEVENT:
        return NoteHostWindowEvent(event);
    default:
        return false;
    }
}

void SetSdlHints()
{
    // The rain paces itself; the compositor must not be asked to wait for vertical blanks, and
    // a screen saver must not be kept from starting by its own inhibit of the screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // X11 only, whatever SDL_VIDEODRIVER says: Wayland has a window of our own (SDL's needs a GPU
    // there), and without a display SDL would settle for a driver that draws where no one sees the
    // rain and no one can answer a box.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The click that gives the window the focus ends the saver as any other does.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

} // namespace

bool StartX11(std::uintptr_t host_window)
{
    // SDL asks for a session bus for input methods, which the rain has no use for; where there is
    // none, libdbus would start a bus of its own for the display (dbus-launch), which costs a fifth
    // of a second and outlives the saver.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    WatchHostWindow(host_window);
    for (int attempt = 1;; ++attempt) {
        // Set anew for every attempt: SDL_Quit forgets every hint.
        SetSdlHints();
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        SDL_Quit();
        if (attempt == ConnectTries)
            return false;
        SDL_Delay(ConnectRetryMilliseconds);
    }
}

SdlForm::SdlForm(const std::string& font_file, std::uintptr_t host_window, std::optional<double> scale)
    : CanvasForm(font_file), font_file_(font_file), host_window_(host_window), scale_(scale)
{
}

SdlForm::~SdlForm()
{
    // The surface belongs to the window; the canvas must not draw into it once it is gone.
    if (cursor_)
        SDL_FreeCursor(cursor_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlForm::Show()
{
    if (window_)
        return;
    if (host_window_) {
        // The host's window being destroyed comes only as a raw X event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_window_));
        if (!window_)
            Fail("cannot draw into window " + std::to_string(host_window_));
        FollowHostWindowSize(window_);
        SetScale(scale_.value_or(DesktopScale(window_)));
    } else {
        OpenOwnWindow();
    }
    AttachSurface();
    Present();
}

void SdlForm::OpenOwnWindow()
{
    // Placed over the displays from the start, so that it covers them even where no window
    // manager carries out the full-screen request, and made hidden so that the request can be
    // made before the window is mapped.
    int displays = 0;
    const SDL_Rect bounds = AllDisplaysBounds(displays);
    window_ = SDL_CreateWindow("Form1", bounds.x, bounds.y, bounds.w, bounds.h,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP |
                                   SDL_WINDOW_HIDDEN);
    if (!window_)
        Fail("cannot open the screen window");
    SetScale(scale_.value_or(DesktopScale(window_)));
    PaintBackgroundBlack(window_);
    // Window managers take full screen to mean one monitor; over several, the borderless window
    // on top at the size of them all is what covers them.
    if (displays <= 1)
        AskFullScreenBeforeMapping(window_);
    // A 16 x 16 pointer whose every pixel is transparent: no data bit and no mask bit set.
    std::uint8_t bits[32] = {};
    cursor_ = SDL_CreateCursor(bits, bits, 16, 16, 0, 0);
    if (cursor_)
        SDL_SetCursor(cursor_);
    SDL_ShowWindow(window_);
}

// Full screen from the start: see OpenOwnWindow.
void SdlForm::Maximize() {}

void SdlForm::AttachSurface()
{
    // Keep what is drawn: getting the surface again after a size change frees the old one.
    int old_width = canvas_.Width(), old_height = canvas_.Height();
    // Only what was drawn on the background needs keeping; copying a blank screen would
    // double the program's memory for a moment, at start-up.
    std::vector<std::uint32_t> old_pixels;
    if (surface_ && Drawn()) {
        old_pixels.resize(static_cast<std::size_t>(old_width) * old_height);
        for (int y = 0; y < old_height; ++y)
            std::memcpy(&old_pixels[std::size_t(y) * old_width],
                        reinterpret_cast<const std::uint8_t*>(canvas_.Pixels()) +
                            std::size_t(y) * canvas_.PitchBytes(),
                        std::size_t(old_width) * 4);
    }

    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_)
        Fail("cannot draw into the screen window");
    if (surface_->format->format != SDL_PIXELFORMAT_RGB888 &&
        surface_->format->format != SDL_PIXELFORMAT_ARGB8888)
        throw RunTimeError(std::string("the display's pixel format ") +
                           SDL_GetPixelFormatName(surface_->format->format) +
                           " is not supported (32-bit RGB needed)");
    canvas_.AttachPixels(static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                         surface_->pitch);
    // A black canvas on a fresh surface of our own window is black already, and so is the window
    // (its background): neither needs touching, which spares the start 8 MB of page faults on each
    // side of the X connection for a 1080p screen.
    if (!host_window_ && old_pixels.empty() && ShowsOnlyBlack() &&
        NeverWritten(surface_->pixels, static_cast<std::size_t>(surface_->pitch) * surface_->h)) {
        canvas_.TakeDirty();
        return;
    }
    // The background everywhere (which also has the whole window shown anew), then what was
    // drawn, as far as it still fits.
    canvas_.SetBackground(canvas_.Background());
    if (old_pixels.empty())
        return;
    const int rows = std::min(old_height, surface_->h);
    const std::size_t row_bytes = std::size_t(std::min(old_width, surface_->w)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface_->pixels) + std::size_t(y) * surface_->pitch,
                    &old_pixels[std::size_t(y) * old_width], row_bytes);
}

void SdlForm::Present()
{
    std::vector<DirtyRect> dirty = canvas_.TakeDirty();
    if (dirty.empty())
        return;
    std::vector<SDL_Rect> rects;
    rects.reserve(dirty.size());
    for (const DirtyRect& rect : dirty)
        rects.push_back(SDL_Rect{rect.x, rect.y, rect.width, rect.height});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlForm::DoEvents()
{
    Present();
    bool end = HostWindowGone();
    bool resized = false;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (Ends(event) || event.type == SDL_MOUSEBUTTONDOWN)
            end = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            resized = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            exposed = true;
    }
    if (end || HostWindowGone())
        throw ProgramEnd{ExitClean};
    // A size change and the exposures that come with it are answered with one repaint.
    if (resized)
        AttachSurface();
    // The X server paints what is exposed in the window's black, which is all a canvas with nothing
    // on its black shows.
    if ((resized || exposed) && !(exposed && !resized && !host_window_ && ShowsOnlyBlack())) {
        canvas_.MarkAllDirty();
        Present();
    }
}

void SdlForm::ShowMessage(const std::string& text, const std::string& caption)
{
    if (!window_)
        return;
    if (host_window_) {
        ShowInHostWindow(text);
        return;
    }
    // Hidden, the rain's window cannot cover the box, whatever a window manager does with
    // windows that are on top or full screen.
    SDL_HideWindow(window_);
    ShowMessageBox(font_file_, canvas_.Scale(), text, caption);
}

void SdlForm::ShowInHostWindow(const std::string& text)
{
    DrawScreenMessage(canvas_, ScreenMessage{text, "", ""});
    for (;;) {
        Present();
        if (HostWindowGone())
            return;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            SDL_Delay(MessagePollMilliseconds);
            continue;
        }
        if (Ends(event))
            return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            AttachSurface();
            DrawScreenMessage(canvas_, ScreenMessage{text, "", ""});
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            canvas_.MarkAllDirty();
        }
    }
}

} // namespace sorvane

#include "platform/sdl/SdlForm.h"

#include "common/Ending.h"
#include "platform/canvas/MessageText.h"
#include "platform/sdl/Displays.h"
#include "platform/sdl/MessageBox.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvane {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw RunTimeError(what + ": " + SDL_GetError()); }

// A host may destroy its window while we still draw into it (xscreensaver does on deactivation),
// and Xlib's default answer to the failing request is to print the error and exit. Errors about
// the host's window are taken as its end instead, and after that nothing that fails matters any
// more; other errors go where they always went. Xlib has one error handler for the process, and
// SDL passes errors on to the one it found at its start, so this is set before SDL starts.
struct HostWatch {
    unsigned long window = 0;
    bool gone = false;
    bool installed = false;
    XErrorHandler previous = nullptr;
};
HostWatch host_watch;

int NoteXError(Display* display, XErrorEvent* error)
{
    const bool about_host = host_watch.window != 0 && error->resourceid == host_watch.window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (about_host || host_watch.gone) {
        host_watch.gone = true;
        return 0;
    }
    return host_watch.previous ? host_watch.previous(display, error) : 0;
}

void WatchHostWindow(std::uintptr_t window)
{
    if (!host_watch.installed) {
        host_watch.previous = XSetErrorHandler(NoteXError);
        host_watch.installed = true;
    }
    host_watch.window = window;
    host_watch.gone = false;
}

// SDL does not ask X to report size changes of a window it did not create; asking on its own
// connection makes them arrive as ordinary window events, so the rain follows the host's size.
void FollowHostWindowSize(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        XSelectInput(info.info.x11.display, info.info.x11.window,
                     attributes.your_event_mask | StructureNotifyMask | ExposureMask);
}

} // namespace

SdlForm::SdlForm(const std::string& font_file, std::uintptr_t host_window)
    : CanvasForm(font_file), font_file_(font_file), host_window_(host_window)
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
    // The rain paces itself; the compositor must not be asked to wait for vertical blanks, and
    // a screen saver must not be kept from starting by its own inhibit of the screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL would fall back to drawing off screen, where no one sees the rain
    // and no one can answer a box; the user's own SDL_VIDEODRIVER still has the last word.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // The click that gives the window the focus ends the saver as any other does.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    WatchHostWindow(host_window_);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        Fail("cannot open the display");

    if (host_window_) {
        // The host's window being destroyed comes only as a raw X event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_window_));
        if (!window_)
            Fail("cannot draw into window " + std::to_string(host_window_));
        FollowHostWindowSize(window_);
    } else {
        // Placed over the displays already, so that it covers them even where no window manager
        // carries out the full-screen request. That request waits for the window manager (a
        // tenth of a second when there is none), so it is made in Maximize, once the window
        // is on screen.
        int displays = 0;
        SDL_Rect bounds = AllDisplaysBounds(displays);
        spans_displays_ = displays > 1;
        window_ =
            SDL_CreateWindow("Form1", bounds.x, bounds.y, bounds.w, bounds.h,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
        if (!window_)
            Fail("cannot open the screen window");
        // A 16 x 16 pointer whose every pixel is transparent: no data bit and no mask bit set.
        std::uint8_t bits[32] = {};
        cursor_ = SDL_CreateCursor(bits, bits, 16, 16, 0, 0);
        if (cursor_)
            SDL_SetCursor(cursor_);
    }
    AttachSurface();
    Present();
}

void SdlForm::Maximize()
{
    // Window managers take full screen to mean one monitor; over several, the borderless window
    // on top at the size of them all is what covers them.
    if (host_window_ || spans_displays_)
        return;
    SDL_MaximizeWindow(window_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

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

bool SdlForm::Ends(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: // also what SIGTERM and SIGINT become
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_SYSWMEVENT:
        if (event.syswm.msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x_event = event.syswm.msg->msg.x11.event;
            if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == host_window_)
                host_watch.gone = true;
        }
        return host_watch.gone;
    default:
        return false;
    }
}

void SdlForm::DoEvents()
{
    Present();
    bool end = host_watch.gone;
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
    if (end || host_watch.gone)
        throw ProgramEnd{ExitClean};
    // A size change and the exposures that come with it are answered with one repaint.
    if (resized)
        AttachSurface();
    if (resized || exposed) {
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
    ShowMessageBox(font_file_, text, caption);
}

void SdlForm::ShowInHostWindow(const std::string& text)
{
    DrawHostedMessage(text);
    for (;;) {
        Present();
        if (host_watch.gone)
            return;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) { // polled, as in the message box
            SDL_Delay(10);
            continue;
        }
        if (Ends(event))
            return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            AttachSurface();
            DrawHostedMessage(text);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            canvas_.MarkAllDirty();
        }
    }
}

void SdlForm::DrawHostedMessage(const std::string& text)
{
    const int width = canvas_.Width();
    const int height = canvas_.Height();
    canvas_.SetBackground(Rgb(0, 0, 0));
    canvas_.SetBkMode(Transparent);
    canvas_.SetTextColour(Rgb(200, 200, 200));
    // Large enough to read across a room on a screen, small enough for a preview window.
    canvas_.SetFontSize(width >= 640 ? 14.0F : 7.0F);
    const int margin = std::max(2, width / 16);
    const std::vector<std::string> lines = WrapText(
        Windows1252FromUtf8(text), [&](std::string_view line) { return canvas_.TextWidth(line); },
        std::min(width - 2 * margin, 900));
    const int line_height = canvas_.LineHeight();
    int y = std::max(0, (height - static_cast<int>(lines.size()) * line_height) / 2);
    for (const std::string& line : lines) {
        canvas_.TextOut(std::max(0, (width - canvas_.TextWidth(line)) / 2), y, line);
        y += line_height;
    }
}

void SdlServices::ShowMessage(const std::string& text, const std::string& caption)
{
    PosixServices::ShowMessage(text, caption);
    ShowOnScreen(text, caption);
}

void SdlServices::ReportRunTimeError(const std::string& text)
{
    PosixServices::ReportRunTimeError(text);
    ShowOnScreen("Run-time error: " + text, ProgramTitle);
}

void SdlServices::ShowOnScreen(const std::string& text, const std::string& caption)
{
    if (!form_)
        return;
    try {
        form_->ShowMessage(text, caption);
    } catch (const std::exception& error) {
        // The message is on stderr already; say why it is not on screen too.
        PosixServices::ReportRunTimeError(error.what());
    }
}

} // namespace sorvane

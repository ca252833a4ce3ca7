#include "platform/sdl/SdlForm.h"

#include "common/Ending.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvane {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw RunTimeError(what + ": " + SDL_GetError()); }

// The bounds of the display under the pointer, so that the saver covers the screen the user
// is looking at.
SDL_Rect PointerDisplayBounds()
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point pointer{x, y};
    SDL_Rect first{0, 0, 640, 480};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            continue;
        if (SDL_PointInRect(&pointer, &bounds))
            return bounds;
        if (display == 0)
            first = bounds;
    }
    return first;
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
    : CanvasForm(font_file), host_window_(host_window)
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        Fail("cannot open the display");

    if (host_window_) {
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_window_));
        if (!window_)
            Fail("cannot draw into window " + std::to_string(host_window_));
        FollowHostWindowSize(window_);
    } else {
        // Placed over the display already, so that it covers it even where no window manager
        // carries out the full-screen request. That request waits for the window manager (a
        // tenth of a second when there is none), so it is made in Maximize, once the window
        // is on screen.
        SDL_Rect bounds = PointerDisplayBounds();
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
    if (host_window_)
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

void SdlForm::DoEvents()
{
    Present();
    bool end = false;
    bool resized = false;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_QUIT: // also what SIGTERM and SIGINT become
            end = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                end = true;
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                resized = true;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                exposed = true;
            break;
        default:
            break;
        }
    }
    if (end)
        throw ProgramEnd{ExitClean};
    // A size change and the exposures that come with it are answered with one repaint.
    if (resized)
        AttachSurface();
    if (resized || exposed) {
        canvas_.MarkAllDirty();
        Present();
    }
}

void SdlServices::ShowMessage(const std::string& text, const std::string& caption)
{
    PosixServices::ShowMessage(text, caption);
    // The box runs its own event loop, which never looks at the quit event that SDL makes of
    // SIGTERM and SIGINT; while it is up, those signals end the process as they would any other.
    struct sigaction plain {
    }, saved_term{}, saved_int{};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &plain, &saved_term);
    sigaction(SIGINT, &plain, &saved_int);
    // Without a display the message on stderr is all there is.
    SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
    sigaction(SIGINT, &saved_int, nullptr);
}

} // namespace sorvane

#include "platform/sdl/SdlForm.h"

#include "common/Ending.h"
#include "rain/Rain.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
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

// Seconds on the clock that the kernel's process start times count on (time since boot).
double BootClockSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// When this process started, on the same clock, to the kernel's tick (usually 10 ms).
double ProcessStartSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces; the start
    // time is field 22, the 20th after the name.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    return std::strtod(field.c_str(), nullptr) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

SdlForm::SdlForm(const std::string& font_file, std::uintptr_t host_window)
    : canvas_(font_file), host_window_(host_window)
{
    if (const char* log = std::getenv(FrameLogVariable))
        frame_log_ = log;
}

SdlForm::~SdlForm()
{
    if (!frame_log_.empty()) {
        const double start = ProcessStartSeconds();
        std::ofstream log(frame_log_);
        log << "presents " << presents_ << "\n"
            << "first_present_ms " << (presents_ ? (first_present_seconds_ - start) * 1000 : -1) << "\n"
            << "last_present_ms " << (presents_ ? (last_present_seconds_ - start) * 1000 : -1) << "\n";
    }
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

float SdlForm::Width() const { return static_cast<float>(canvas_.Width() * TwipsPerPixel); }

float SdlForm::Height() const { return static_cast<float>(canvas_.Height() * TwipsPerPixel); }

void SdlForm::AttachSurface()
{
    // Keep what is drawn: getting the surface again after a size change frees the old one.
    int old_width = canvas_.Width(), old_height = canvas_.Height();
    // Only what was drawn on the background needs keeping; copying a blank screen would
    // double the program's memory for a moment, at start-up.
    std::vector<std::uint32_t> old_pixels;
    if (surface_ && drawn_) {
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
    static_assert(sizeof(DirtyRect) == sizeof(SDL_Rect));
    SDL_UpdateWindowSurfaceRects(window_, reinterpret_cast<const SDL_Rect*>(dirty.data()), int(dirty.size()));
    if (!frame_log_.empty()) {
        last_present_seconds_ = BootClockSeconds();
        if (presents_ == 0)
            first_present_seconds_ = last_present_seconds_;
    }
    ++presents_;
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

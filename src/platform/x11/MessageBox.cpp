#include "platform/x11/MessageBox.h"

#include "common/Ending.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"
#include "platform/posix/EndingSignals.h"
#include "platform/x11/Displays.h"
#include "platform/x11/HostWatch.h"
#include "platform/x11/ImageSurface.h"
#include "platform/x11/WindowProperties.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane {

namespace {

// The box's measures in logical pixels, drawn times the desktop's scale.
constexpr float TextPoints = 10.0F;
constexpr int Padding = 20;
constexpr int WidestText = 560;
// Room between the box and the screen's edges, for the frame a window manager puts around it.
constexpr int ScreenMargin = 40;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
constexpr int ButtonGap = 18;
// Below the button, a little less than the padding above the text.
constexpr int BottomPadding = Padding * 3 / 4;
constexpr int FrameThickness = 1;
constexpr int ButtonFrameThickness = 2;
constexpr Colour FaceColour = Rgb(240, 240, 240);
constexpr Colour FrameColour = Rgb(160, 160, 160);
constexpr Colour TextColour = Rgb(0, 0, 0);
constexpr Colour ButtonColour = Rgb(225, 225, 225);
constexpr Colour PressedButtonColour = Rgb(204, 228, 247);
// The one button is the default one, framed in the accent colour.
constexpr Colour DefaultButtonFrame = Rgb(0, 120, 215);
constexpr const char* ButtonLabel = "OK";
// How often the box looks for a signal when nothing else happens.
constexpr int PollMilliseconds = 100;

// The measures above in the screen's pixels.
struct Measures {
    int padding, widest_text, screen_margin, button_width, button_height, button_gap, bottom_padding, frame,
        button_frame;

    explicit Measures(Density density)
    {
        const auto scaled = [density](int logical) { return std::max(1, density.Physical(logical)); };
        padding = scaled(Padding);
        widest_text = scaled(WidestText);
        screen_margin = scaled(ScreenMargin);
        button_width = scaled(ButtonWidth);
        button_height = scaled(ButtonHeight);
        button_gap = scaled(ButtonGap);
        bottom_padding = scaled(BottomPadding);
        frame = scaled(FrameThickness);
        button_frame = scaled(ButtonFrameThickness);
    }
};

struct Layout {
    explicit Layout(Density density) : measures(density) {}

    Measures measures;
    int width = 0;
    int height = 0;
    MessageLines text;
    int shown_lines = 0; // as many as fit on the screen
    Rect button{};
};

Layout LayOut(Canvas& canvas, const std::string& text, const Rect& screen)
{
    Layout layout(canvas.DisplayDensity());
    const Measures& m = layout.measures;
    canvas.SetFontSize(TextPoints);
    const int text_width =
        std::max(m.button_width, std::min(m.widest_text, screen.width - 2 * (m.screen_margin + m.padding)));
    layout.text = LayOutMessage(canvas, text, text_width);
    const int line_height = std::max(1, layout.text.line_height);
    layout.width = std::max(m.button_width, std::min(layout.text.widest, text_width)) + 2 * m.padding;
    const int fixed = m.padding + m.button_gap + m.button_height + m.bottom_padding;
    const int room = std::max(1, (screen.height - 2 * m.screen_margin - fixed) / line_height);
    layout.shown_lines = std::min(static_cast<int>(layout.text.lines.size()), room);
    layout.height = fixed + layout.shown_lines * line_height;
    layout.button = {(layout.width - m.button_width) / 2, layout.height - m.bottom_padding - m.button_height,
                     m.button_width, m.button_height};
    return layout;
}

std::uint32_t PixelOf(Colour colour)
{
    return (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(colour)) << 8) | static_cast<std::uint32_t>(BlueOf(colour));
}

void Fill(ImageSurface& surface, const Rect& rect, Colour colour)
{
    const std::uint32_t pixel = PixelOf(colour);
    const int right = std::min(rect.x + rect.width, surface.Width());
    const int bottom = std::min(rect.y + rect.height, surface.Height());
    for (int y = std::max(rect.y, 0); y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(surface.Pixels()) +
                                                     static_cast<std::ptrdiff_t>(y) * surface.PitchBytes());
        std::fill(row + std::max(rect.x, 0), row + std::max(right, 0), pixel);
    }
}

void Frame(ImageSurface& surface, const Rect& rect, int thickness, Colour colour)
{
    Fill(surface, {rect.x, rect.y, rect.width, thickness}, colour);
    Fill(surface, {rect.x, rect.y + rect.height - thickness, rect.width, thickness}, colour);
    Fill(surface, {rect.x, rect.y, thickness, rect.height}, colour);
    Fill(surface, {rect.x + rect.width - thickness, rect.y, thickness, rect.height}, colour);
}

void Draw(ImageSurface& surface, Canvas& canvas, const Layout& layout, bool pressed)
{
    const Measures& m = layout.measures;
    canvas.SetBackground(FaceColour);
    canvas.SetBkMode(Transparent);
    canvas.SetTextColour(TextColour);
    canvas.SetFontSize(TextPoints);
    Frame(surface, {0, 0, surface.Width(), surface.Height()}, m.frame, FrameColour);
    for (int line = 0; line < layout.shown_lines; ++line)
        canvas.TextOut(m.padding, m.padding + line * layout.text.line_height, layout.text.lines[line]);

    const Rect& button = layout.button;
    Fill(surface,
         {button.x + m.button_frame, button.y + m.button_frame, button.width - 2 * m.button_frame,
          button.height - 2 * m.button_frame},
         pressed ? PressedButtonColour : ButtonColour);
    Frame(surface, button, m.button_frame, DefaultButtonFrame);
    canvas.TextOut(button.x + (button.width - canvas.TextWidth(ButtonLabel)) / 2,
                   button.y + (button.height - layout.text.line_height) / 2, ButtonLabel);
    canvas.TakeDirty();
}

bool DismissingKey(KeySym key)
{
    return key == XK_Return || key == XK_KP_Enter || key == XK_ISO_Enter || key == XK_space ||
           key == XK_Escape;
}

} // namespace

void ShowMessageBox(Display* display, const std::string& font_file, Density density, const std::string& text,
                    const std::string& caption)
{
    Canvas canvas(font_file);
    canvas.SetDensity(density);
    const Rect screen = PointerMonitorArea(display);
    const Layout layout = LayOut(canvas, text, screen);
    const Rect place{screen.x + std::max(0, (screen.width - layout.width) / 2),
                     screen.y + std::max(0, (screen.height - layout.height) / 2), layout.width,
                     layout.height};
    const int screen_number = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelOf(FaceColour);
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    Window window = XCreateWindow(
        display, RootWindow(display, screen_number), place.x, place.y, static_cast<unsigned>(place.width),
        static_cast<unsigned>(place.height), 0, DefaultDepth(display, screen_number), InputOutput,
        DefaultVisual(display, screen_number), CWBackPixel | CWEventMask, &attributes);
    if (!window)
        throw RunTimeError("cannot open the message box");
    SetWindowProperties(display, window,
                        WindowLook{caption, place, false, /*above=*/true, true, false, /*dialog=*/true});
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    ImageSurface surface(display, DefaultVisual(display, screen_number), DefaultDepth(display, screen_number),
                         place.width, place.height);
    canvas.AttachPixels(surface.Pixels(), surface.Width(), surface.Height(), surface.PitchBytes());
    const std::vector<Rect> whole = {{0, 0, place.width, place.height}};
    XMapRaised(display, window);

    bool armed = false; // the button went down and has not come up yet
    bool focused = false;
    for (bool open = true; open && !EndingSignals::Received();) {
        if (!XPending(display)) {
            pollfd watched{ConnectionNumber(display), POLLIN, 0};
            poll(&watched, 1, PollMilliseconds);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.xany.window != window)
            continue;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count > 0)
                break;
            // Without a window manager nobody else gives the box the keyboard.
            if (!focused) {
                XErrorTrap trap(display);
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                focused = !trap.Caught();
            }
            Draw(surface, canvas, layout, armed);
            surface.Show(window, gc, whole);
            break;
        case ClientMessage:
            open =
                !(event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == delete_window);
            break;
        case KeyPress:
            open = !DismissingKey(XLookupKeysym(&event.xkey, 0));
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 && layout.button.Contains(event.xbutton.x, event.xbutton.y)) {
                armed = true;
                Draw(surface, canvas, layout, armed);
                surface.Show(window, gc, whole);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && armed) {
                armed = false;
                if (layout.button.Contains(event.xbutton.x, event.xbutton.y)) {
                    open = false;
                } else {
                    Draw(surface, canvas, layout, armed);
                    surface.Show(window, gc, whole);
                }
            }
            break;
        default:
            break;
        }
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
}

} // namespace sorvane

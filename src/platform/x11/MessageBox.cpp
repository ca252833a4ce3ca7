#include "platform/x11/MessageBox.h"

#include "common/Ending.h"
#include "platform/canvas/Canvas.h"
#include "platform/posix/EndingSignals.h"
#include "platform/x11/Displays.h"
#include "platform/x11/HostWatch.h"
#include "platform/x11/ImageSurface.h"
#include "platform/x11/MessageBoxLayout.h"
#include "platform/x11/WindowProperties.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace sorvane {

namespace {

bool DismissingKey(KeySym key)
{
    return key == XK_Return || key == XK_KP_Enter || key == XK_ISO_Enter || key == XK_space ||
           key == XK_Escape;
}

// The pixel of the box's face in the screen's colour map, for the window to show until it is drawn.
unsigned long FacePixel(Display* display, int screen)
{
    XColor face{};
    face.red = static_cast<unsigned short>(RedOf(MessageBoxFace) * 257);
    face.green = static_cast<unsigned short>(GreenOf(MessageBoxFace) * 257);
    face.blue = static_cast<unsigned short>(BlueOf(MessageBoxFace) * 257);
    return XAllocColor(display, DefaultColormap(display, screen), &face) ? face.pixel
                                                                         : WhitePixel(display, screen);
}

} // namespace

void ShowMessageBox(Display* display, const std::string& font_file, Density density, const std::string& text,
                    const std::string& caption)
{
    Canvas canvas(font_file);
    canvas.SetDensity(density);
    const MessageBoxLayout layout =
        LayOutMessageBox(CanvasBoxText(canvas, text), PointerMonitorArea(display), density);
    const Rect& place = layout.place;
    const int screen_number = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = FacePixel(display, screen_number);
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    Window window = XCreateWindow(
        display, RootWindow(display, screen_number), place.x, place.y, static_cast<unsigned>(place.width),
        static_cast<unsigned>(place.height), 0, DefaultDepth(display, screen_number), InputOutput,
        DefaultVisual(display, screen_number), CWBackPixel | CWEventMask, &attributes);
    if (!window)
        throw RunTimeError("cannot open the message box");
    SetWindowProperties(
        display, window,
        WindowLook{.title = caption, .area = place, .layer = WindowLayer::OnTop, .kind = WindowKind::Dialog});
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    ImageSurface surface(display, DefaultVisual(display, screen_number), DefaultDepth(display, screen_number),
                         place.width, place.height);
    canvas.AttachPixels(surface.Pixels(), surface.Width(), surface.Height(), surface.PitchBytes());
    XMapRaised(display, window);

    ButtonState button = ButtonState::Up; // pressed: went down on the button and has not come up yet
    const auto draw = [&] {
        DrawMessageBox(canvas, layout, button);
        surface.Show(window, gc, canvas.TakeChanges());
    };
    bool focused = false;
    for (bool open = true; open;) {
        if (!XPending(display)) {
            open = WaitForInput(ConnectionNumber(display), std::nullopt) != Woken::EndingSignal;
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
            draw();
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
                button = ButtonState::Pressed;
                draw();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && button == ButtonState::Pressed) {
                button = ButtonState::Up;
                if (layout.button.Contains(event.xbutton.x, event.xbutton.y))
                    open = false;
                else
                    draw();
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

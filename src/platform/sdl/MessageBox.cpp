#include "platform/sdl/MessageBox.h"

#include "common/Ending.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"
#include "platform/sdl/Displays.h"

#include <SDL.h>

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

// The measures above in the screen's pixels.
struct Measures {
    int padding, widest_text, screen_margin, button_width, button_height, button_gap, bottom_padding, frame,
        button_frame;

    explicit Measures(double scale)
    {
        const auto scaled = [scale](int logical) {
            return std::max(1, static_cast<int>(std::lround(logical * scale)));
        };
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
    explicit Layout(double scale) : measures(scale) {}

    Measures measures;
    int width = 0;
    int height = 0;
    MessageLines text;
    int shown_lines = 0; // as many as fit on the screen
    SDL_Rect button{};
};

Layout LayOut(Canvas& canvas, const std::string& text, const SDL_Rect& screen)
{
    Layout layout(canvas.Scale());
    const Measures& m = layout.measures;
    canvas.SetFontSize(TextPoints);
    const int text_width =
        std::max(m.button_width, std::min(m.widest_text, screen.w - 2 * (m.screen_margin + m.padding)));
    layout.text = LayOutMessage(canvas, text, text_width);
    const int line_height = std::max(1, layout.text.line_height);
    layout.width = std::max(m.button_width, std::min(layout.text.widest, text_width)) + 2 * m.padding;
    const int fixed = m.padding + m.button_gap + m.button_height + m.bottom_padding;
    const int room = std::max(1, (screen.h - 2 * m.screen_margin - fixed) / line_height);
    layout.shown_lines = std::min(static_cast<int>(layout.text.lines.size()), room);
    layout.height = fixed + layout.shown_lines * line_height;
    layout.button = {(layout.width - m.button_width) / 2, layout.height - m.bottom_padding - m.button_height,
                     m.button_width, m.button_height};
    return layout;
}

Uint32 PixelOf(const SDL_Surface* surface, Colour colour)
{
    return SDL_MapRGB(surface->format, static_cast<Uint8>(RedOf(colour)), static_cast<Uint8>(GreenOf(colour)),
                      static_cast<Uint8>(BlueOf(colour)));
}

void Frame(SDL_Surface* surface, const SDL_Rect& rect, int thickness, Colour colour)
{
    const Uint32 pixel = PixelOf(surface, colour);
    const SDL_Rect sides[] = {{rect.x, rect.y, rect.w, thickness},
                              {rect.x, rect.y + rect.h - thickness, rect.w, thickness},
                              {rect.x, rect.y, thickness, rect.h},
                              {rect.x + rect.w - thickness, rect.y, thickness, rect.h}};
    SDL_FillRects(surface, sides, 4, pixel);
}

void Draw(SDL_Window* window, Canvas& canvas, const Layout& layout, bool pressed)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_BYTESPERPIXEL(surface->format->format) != 4)
        return;
    const Measures& m = layout.measures;
    canvas.AttachPixels(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
    canvas.SetBackground(FaceColour);
    canvas.SetBkMode(Transparent);
    canvas.SetTextColour(TextColour);
    canvas.SetFontSize(TextPoints);
    Frame(surface, {0, 0, surface->w, surface->h}, m.frame, FrameColour);
    for (int line = 0; line < layout.shown_lines; ++line)
        canvas.TextOut(m.padding, m.padding + line * layout.text.line_height, layout.text.lines[line]);

    const SDL_Rect& button = layout.button;
    const SDL_Rect inner{button.x + m.button_frame, button.y + m.button_frame, button.w - 2 * m.button_frame,
                         button.h - 2 * m.button_frame};
    SDL_FillRect(surface, &inner, PixelOf(surface, pressed ? PressedButtonColour : ButtonColour));
    Frame(surface, button, m.button_frame, DefaultButtonFrame);
    canvas.TextOut(button.x + (button.w - canvas.TextWidth(ButtonLabel)) / 2,
                   button.y + (button.h - layout.text.line_height) / 2, ButtonLabel);
    SDL_UpdateWindowSurface(window);
}

bool Inside(const SDL_Rect& rect, int x, int y)
{
    const SDL_Point point{x, y};
    return SDL_PointInRect(&point, &rect) == SDL_TRUE;
}

bool DismissingKey(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2 || key == SDLK_SPACE ||
           key == SDLK_ESCAPE;
}

} // namespace

void ShowMessageBox(const std::string& font_file, double scale, const std::string& text,
                    const std::string& caption)
{
    Canvas canvas(font_file);
    canvas.SetScale(scale);
    const SDL_Rect screen = PointerDisplayBounds();
    const Layout layout = LayOut(canvas, text, screen);
    const int x = screen.x + std::max(0, (screen.w - layout.width) / 2);
    const int y = screen.y + std::max(0, (screen.h - layout.height) / 2);
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), x, y, layout.width, layout.height, SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window)
        throw RunTimeError(std::string("cannot open the message box: ") + SDL_GetError());
    const Uint32 id = SDL_GetWindowID(window);
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_RaiseWindow(window);

    bool armed = false; // the button went down and has not come up yet
    bool focused = false;
    for (bool open = true; open;) {
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            SDL_Delay(MessagePollMilliseconds);
            continue;
        }
        switch (event.type) {
        case SDL_QUIT: // also what SIGTERM and SIGINT become
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id)
                break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                open = false;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // Without a window manager nobody else gives the box the keyboard.
                if (!focused)
                    focused = SDL_SetWindowInputFocus(window) == 0;
                Draw(window, canvas, layout, armed);
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID == id && DismissingKey(event.key.keysym.sym))
                open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT &&
                Inside(layout.button, event.button.x, event.button.y)) {
                armed = true;
                Draw(window, canvas, layout, armed);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT && armed) {
                armed = false;
                if (Inside(layout.button, event.button.x, event.button.y))
                    open = false;
                else
                    Draw(window, canvas, layout, armed);
            }
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
}

} // namespace sorvane

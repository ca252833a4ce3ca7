#include "platform/sdl/MessageBox.h"

#include "common/Ending.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"
#include "platform/sdl/Displays.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace sorvane {

namespace {

constexpr float TextPoints = 10.0F;
constexpr int Padding = 20;
constexpr int WidestText = 560;
// Room between the box and the screen's edges, for the frame a window manager puts around it.
constexpr int ScreenMargin = 40;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
constexpr int ButtonGap = 18;
constexpr Colour FaceColour = Rgb(240, 240, 240);
constexpr Colour TextColour = Rgb(0, 0, 0);

struct Layout {
    int width = 0;
    int height = 0;
    std::vector<std::string> lines;
    int line_height = 0;
    int shown_lines = 0; // as many as fit on the screen
    SDL_Rect button{};
};

Layout LayOut(Canvas& canvas, const std::string& text, const SDL_Rect& screen)
{
    Layout layout;
    canvas.SetFontSize(TextPoints);
    const int text_width =
        std::max(ButtonWidth, std::min(WidestText, screen.w - 2 * (ScreenMargin + Padding)));
    layout.lines = WrapText(
        text, [&](std::string_view line) { return canvas.TextWidth(line); }, text_width);
    layout.line_height = canvas.LineHeight();
    int widest = ButtonWidth;
    for (const std::string& line : layout.lines)
        widest = std::max(widest, canvas.TextWidth(line));
    layout.width = std::min(widest, text_width) + 2 * Padding;
    const int fixed = Padding + ButtonGap + ButtonHeight + Padding * 3 / 4;
    const int room = std::max(1, (screen.h - 2 * ScreenMargin - fixed) / std::max(1, layout.line_height));
    layout.shown_lines = std::min(static_cast<int>(layout.lines.size()), room);
    layout.height = fixed + layout.shown_lines * layout.line_height;
    layout.button = {(layout.width - ButtonWidth) / 2, layout.height - Padding * 3 / 4 - ButtonHeight,
                     ButtonWidth, ButtonHeight};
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
    canvas.AttachPixels(static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
    canvas.SetBackground(FaceColour);
    canvas.SetBkMode(Transparent);
    canvas.SetTextColour(TextColour);
    canvas.SetFontSize(TextPoints);
    Frame(surface, {0, 0, surface->w, surface->h}, 1, Rgb(160, 160, 160));
    for (int line = 0; line < layout.shown_lines; ++line)
        canvas.TextOut(Padding, Padding + line * layout.line_height, layout.lines[line]);

    // The one button is the default one, framed as such.
    const SDL_Rect& button = layout.button;
    const SDL_Rect inner{button.x + 2, button.y + 2, button.w - 4, button.h - 4};
    const Colour fill = pressed ? Rgb(204, 228, 247) : Rgb(225, 225, 225);
    SDL_FillRect(surface, &inner, PixelOf(surface, fill));
    Frame(surface, button, 2, Rgb(0, 120, 215));
    const int label_width = canvas.TextWidth("OK");
    canvas.TextOut(button.x + (button.w - label_width) / 2, button.y + (button.h - layout.line_height) / 2,
                   "OK");
    SDL_UpdateWindowSurface(window);
}

bool Inside(const SDL_Rect& rect, int x, int y)
{
    const SDL_Point point{x, y};
    return SDL_PointInRect(&point, &rect) == SDL_TRUE;
}

} // namespace

MessageBoxEnd ShowMessageBox(const std::string& font_file, const std::string& text,
                             const std::string& caption)
{
    Canvas canvas(font_file);
    const SDL_Rect screen = PointerDisplayBounds();
    const Layout layout = LayOut(canvas, Windows1252FromUtf8(text), screen);
    const int x = screen.x + std::max(0, (screen.w - layout.width) / 2);
    const int y = screen.y + std::max(0, (screen.h - layout.height) / 2);
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), x, y, layout.width, layout.height, SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window)
        throw RunTimeError(std::string("cannot open the message box: ") + SDL_GetError());
    const Uint32 id = SDL_GetWindowID(window);
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_RaiseWindow(window);

    MessageBoxEnd end = MessageBoxEnd::Dismissed;
    bool armed = false; // the button went down and has not come up yet
    bool focused = false;
    for (bool open = true; open;) {
        SDL_Event event;
        // Polled: while SDL waits for events itself, an event arriving has it send a wake-up to
        // one of our windows over a second connection, which is an X error once the box is gone.
        if (!SDL_PollEvent(&event)) {
            SDL_Delay(10);
            continue;
        }
        switch (event.type) {
        case SDL_QUIT: // also what SIGTERM and SIGINT become
            end = MessageBoxEnd::Quit;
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
            if (event.key.windowID != id)
                break;
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_RETURN2:
            case SDLK_SPACE:
            case SDLK_ESCAPE:
                open = false;
                break;
            default:
                break;
            }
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
    return end;
}

} // namespace sorvane

#include "platform/x11/MessageBoxLayout.h"

#include <algorithm>

namespace sorvane {

namespace {

// The box's measures in logical pixels.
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

constexpr Colour FrameColour = Rgb(160, 160, 160);
constexpr Colour TextColour = Rgb(0, 0, 0);
constexpr Colour ButtonColour = Rgb(225, 225, 225);
constexpr Colour PressedButtonColour = Rgb(204, 228, 247);
// The one button is the default one, framed in the accent colour.
constexpr Colour DefaultButtonFrame = Rgb(0, 120, 215);
constexpr const char* ButtonLabel = "OK";

} // namespace

MessageBoxLayout LayOutMessageBox(const LayOutBoxText& lay_out_text, const Rect& monitor, Density density)
{
    // Nothing thinner than a pixel, however small the scale.
    const auto scaled = [density](int logical) { return std::max(1, density.Physical(logical)); };
    const int padding = scaled(Padding), margin = scaled(ScreenMargin);
    const int button_width = scaled(ButtonWidth), button_height = scaled(ButtonHeight);
    const int button_gap = scaled(ButtonGap), bottom_padding = scaled(BottomPadding);

    MessageBoxLayout layout;
    layout.padding = padding;
    layout.frame = scaled(FrameThickness);
    layout.button_frame = scaled(ButtonFrameThickness);
    const int text_width =
        std::max(button_width, std::min(scaled(WidestText), monitor.width - 2 * (margin + padding)));
    layout.text = lay_out_text(text_width);
    const int line_height = std::max(1, layout.text.line_height);
    const int width = std::max(button_width, std::min(layout.text.widest, text_width)) + 2 * padding;
    const int fixed = padding + button_gap + button_height + bottom_padding;
    const int room = std::max(1, (monitor.height - 2 * margin - fixed) / line_height);
    layout.shown_lines = std::min(static_cast<int>(layout.text.lines.size()), room);
    const int height = fixed + layout.shown_lines * line_height;
    layout.button = {(width - button_width) / 2, height - bottom_padding - button_height, button_width,
                     button_height};
    layout.place = {monitor.x + std::max(0, (monitor.width - width) / 2),
                    monitor.y + std::max(0, (monitor.height - height) / 2), width, height};
    return layout;
}

LayOutBoxText CanvasBoxText(Canvas& canvas, const std::string& utf8_text)
{
    return [&canvas, utf8_text](int width) {
        canvas.SetFontSize(MessageBoxTextPoints);
        return LayOutMessage(canvas, utf8_text, width);
    };
}

void DrawMessageBox(Canvas& canvas, const MessageBoxLayout& layout, ButtonState button)
{
    canvas.SetBackground(MessageBoxFace);
    canvas.FrameRect({0, 0, layout.place.width, layout.place.height}, layout.frame, FrameColour);
    canvas.SetBkMode(Transparent);
    canvas.SetTextColour(TextColour);
    canvas.SetFontSize(MessageBoxTextPoints);
    for (int line = 0; line < layout.shown_lines; ++line)
        canvas.TextOut(layout.padding, layout.padding + line * layout.text.line_height,
                       layout.text.lines[static_cast<std::size_t>(line)]);

    const Rect& area = layout.button;
    const int inset = layout.button_frame;
    canvas.FillRect({area.x + inset, area.y + inset, area.width - 2 * inset, area.height - 2 * inset},
                    button == ButtonState::Pressed ? PressedButtonColour : ButtonColour);
    canvas.FrameRect(area, inset, DefaultButtonFrame);
    canvas.TextOut(area.x + (area.width - canvas.TextWidth(ButtonLabel)) / 2,
                   area.y + (area.height - layout.text.line_height) / 2, ButtonLabel);
}

} // namespace sorvane

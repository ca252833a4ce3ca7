// The Linux message box's picture: where its text, its one button and the box itself go on the
// monitor, and drawing them on the canvas. Apart from X, so that the measures can be checked at every
// density by hand and the picture on a canvas in memory. Every measure is a logical one, taken times
// the desktop's scale by the one rounding (common/Density.h).
#pragma once

#include "common/Density.h"
#include "common/Rect.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"

#include <functional>

namespace sorvane {

// The box's text in the font that draws it, broken into lines no wider than the width given.
using LayOutBoxText = std::function<MessageLines(int width)>;

struct MessageBoxLayout {
    Rect place;           // the box on the desktop, centred on the monitor
    MessageLines text;    // every line of the text
    int shown_lines = 0;  // as many of them as fit on the monitor
    Rect button;          // within the box
    int padding = 0;      // from the box's edges to the text
    int frame = 0;        // the box's frame
    int button_frame = 0; // the button's frame
};

// The font size the box's text is drawn at, in points at the standard density.
inline constexpr float MessageBoxTextPoints = 10.0F;
// The colour of the box's face, which its window also shows before it is drawn.
inline constexpr Colour MessageBoxFace = Rgb(240, 240, 240);

MessageBoxLayout LayOutMessageBox(const LayOutBoxText& lay_out_text, const Rect& monitor, Density density);

// The box's text at its font size, laid out by the canvas (the one message layout).
LayOutBoxText CanvasBoxText(Canvas& canvas, const std::string& utf8_text);

enum class ButtonState { Up, Pressed };

// The whole box on a canvas of the box's size: its face, frame, text and button.
void DrawMessageBox(Canvas& canvas, const MessageBoxLayout& layout, ButtonState button);

} // namespace sorvane

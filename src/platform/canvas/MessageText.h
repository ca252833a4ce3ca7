// Messages made ready for drawing with the canvas: in its code page, broken into lines that fit a
// width, and drawn over a whole window. Every message the Linux back ends draw (the message screen
// of the canvas window, on X11 and Wayland alike, and the text in a host's window) is laid out
// here, so that all of them convert, break and scale the same way.
#pragma once

#include "platform/canvas/Canvas.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The width of a piece of text in pixels, as the font that draws it measures it.
using MeasureText = std::function<int(std::string_view)>;

// The lines of text no wider than width. Lines break at line feeds and between words (the spaces
// at a break are dropped). A word wider than a whole line (a long folder path) is broken after
// its last '/' that fits, or else after as many characters as fit, at least one a line. Text is
// one byte a character, so nothing breaks inside a character.
std::vector<std::string> WrapText(std::string_view text, const MeasureText& measure, int width);

// UTF-8 text (file names, messages) as the Windows-1252 bytes the canvas draws; a character the
// code page lacks becomes '?', and a byte that is not UTF-8 stays as it is.
std::string Windows1252FromUtf8(std::string_view text);

struct MessageLines {
    std::vector<std::string> lines; // Windows-1252
    int line_height = 0;
    int widest = 0; // the widest line's width
};

// UTF-8 text laid out in the canvas's current font (whose size follows the canvas's scale) for
// lines no wider than width pixels.
MessageLines LayOutMessage(Canvas& canvas, std::string_view utf8_text, int width);

// A message that takes a whole window or output in place of the rain.
struct ScreenMessage {
    std::string text;    // UTF-8
    std::string caption; // a line above the text; none when empty
    std::string prompt;  // a line below it that says how to dismiss it; none when empty
};

// Draws the message in light gray, centred in the area (in the canvas's pixels), over whatever
// the area holds: nothing behind the text is painted. Its size follows the area's size in logical
// pixels, so that a message reads alike on a 2x screen and on a standard one, and fits a small
// preview window.
void DrawScreenMessage(Canvas& canvas, const ScreenMessage& message, const Rect& area);

} // namespace sorvane

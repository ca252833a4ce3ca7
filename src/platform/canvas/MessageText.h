// A message made ready for drawing with the canvas: in its code page, and broken into lines that fit
// a width. For message boxes and messages drawn in a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The width of a piece of text in pixels, as the font that draws it measures it.
using MeasureText = std::function<int(std::string_view)>;

// The lines of text no wider than width: breaks fall only at spaces (the spaces at a break are
// dropped) and at line feeds, so every word stays whole and as given. A word wider than width
// alone gets a line of its own.
std::vector<std::string> WrapText(std::string_view text, const MeasureText& measure, int width);

// UTF-8 text (file names, messages) as the Windows-1252 bytes the canvas draws; a character the
// code page lacks becomes '?', and a byte that is not UTF-8 stays as it is.
std::string Windows1252FromUtf8(std::string_view text);

} // namespace sorvane

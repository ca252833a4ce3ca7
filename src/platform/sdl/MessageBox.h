// The Linux message box: a small window of the program's own with the text and an OK button,
// drawn with the canvas and run in this process, so that nothing of it can outlive the program
// (a box of a child process would). The text wraps between words to fit the screen; the box is
// centred on the display under the pointer and kept inside it. It carries the caption as its
// title for the window manager to show. Dependencies: SDL2, the canvas.
#pragma once

#include <string>

namespace sorvane {

enum class MessageBoxEnd {
    Dismissed, // OK clicked; Return, Enter, Space or Escape pressed; the box closed
    Quit,      // the program is asked to end (SIGTERM, SIGINT)
};

// Shows the box and returns once it is over. Needs SDL's video started; throws RunTimeError when
// the box cannot be opened.
MessageBoxEnd ShowMessageBox(const std::string& font_file, const std::string& text,
                             const std::string& caption);

} // namespace sorvane

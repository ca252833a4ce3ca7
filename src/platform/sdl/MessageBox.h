// The Linux message box: a small window of the program's own with the text and an OK button,
// drawn with the canvas and run in this process, so that nothing of it can outlive the program
// (a box of a child process would). The text wraps between words to fit the screen; the box is
// centred on the display under the pointer and kept inside it. It carries the caption as its
// title for the window manager to show. Dependencies: SDL2, the canvas.
#pragma once

#include <string>

namespace sorvane {

// While a window of ours shows a message, how often it looks for events: SDL's own wait would
// send a wake-up over a second connection to one of our windows, an X error once that is gone.
inline constexpr int MessagePollMilliseconds = 10;

// Shows the box at the desktop's scale and returns once it is over: OK clicked; Return, Enter,
// Space or Escape pressed; the box closed; or the program asked to end (SIGTERM, SIGINT), which
// ends it as dismissing it would. Needs SDL's video started; throws RunTimeError when the box
// cannot be opened.
void ShowMessageBox(const std::string& font_file, double scale, const std::string& text,
                    const std::string& caption);

} // namespace sorvane

// The Linux message box: a small window of the program's own with the text and an OK button,
// drawn with the canvas and run in this process, so that nothing of it can outlive the program
// (a box of a child process would). The text wraps between words to fit the screen; the box is
// centred on the monitor under the pointer and kept inside it. It carries the caption as its
// title for the window manager to show. Dependencies: Xlib, the canvas.
#pragma once

#include "common/Density.h"

#include <X11/Xlib.h>

#include <string>

namespace sorvane {

// Shows the box at the desktop's scale and returns once it is over: OK clicked; Return, Enter,
// Space or Escape pressed; the box closed; or the program asked to end (SIGTERM, SIGINT, caught by
// the caller's EndingSignals), which ends it as dismissing it would. Throws RunTimeError when the
// box cannot be opened.
void ShowMessageBox(Display* display, const std::string& font_file, Density density, const std::string& text,
                    const std::string& caption);

} // namespace sorvane

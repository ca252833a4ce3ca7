// What a window of ours tells the window manager, in the properties that ICCCM and EWMH define:
// its title and class ("sorvane"), where it goes and at what size, whether it has a frame, stays on
// top, is listed in task bars or fills the screen. Set before the window is mapped, so that it is
// shown that way from the start. Dependencies: Xlib.
#pragma once

#include "common/Rect.h"

#include <X11/Xlib.h>

#include <string>

namespace sorvane {

enum class WindowFrame { Framed, Borderless };  // a frame and title bar, or none
enum class WindowLayer { Normal, OnTop };       // on top of other windows
enum class TaskbarEntry { Listed, Skipped };    // listed in task bars and pagers
enum class WindowSize { AsPlaced, FullScreen }; // the window manager's full-screen state (one monitor)

// Built with named fields: WindowLook{.title = ..., .area = ..., .layer = WindowLayer::OnTop}.
struct WindowLook {
    std::string title;
    Rect area; // where the window goes; the window manager is asked to keep it there
    WindowFrame frame = WindowFrame::Framed;
    WindowLayer layer = WindowLayer::Normal;
    TaskbarEntry taskbar = TaskbarEntry::Listed;
    WindowSize size = WindowSize::AsPlaced;
};

void SetWindowProperties(Display* display, Window window, const WindowLook& look);
// The title alone, in both of its properties (the legacy one and the UTF-8 one).
void SetWindowTitle(Display* display, Window window, const std::string& title);
// Asks the window manager to put a mapped window into its full-screen state or out of it.
void AskFullScreen(Display* display, Window window, WindowSize size);

} // namespace sorvane

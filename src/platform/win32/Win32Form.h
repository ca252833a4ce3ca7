// Win32 back end of the screen window. Stands in for nothing: this is the real thing, a GDI
// window drawn straight through its own device context (no back buffer), either full screen
// over every monitor or as a child filling a preview host's window. Limits: one window per
// process, ANSI text only. Under Wine, which shows nothing a process draws into a child of
// another process's window, the preview is instead an owned popup laid over the host's client
// area. Dependencies: user32, gdi32.
#pragma once

#include "platform/platform.h"

#include <map>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvane {

inline constexpr const char* RainFontFace = "Small Fonts";
inline constexpr float InitialFontPoints = 6.75f;

// The font height for a size in points on a device of dpi dots per inch: negative, so that it
// asks for the character height rather than the cell height.
int FontHeightForPoints(float points, int dpi);

class Win32Form : public Form1 {
  public:
    // The full-screen saver window: top-most, borderless, no task-bar entry, no cursor, ended by
    // any mouse button.
    explicit Win32Form(HINSTANCE instance);
    // The preview: a child filling the client area of parent, deaf to input, ended when the
    // parent goes away.
    Win32Form(HINSTANCE instance, HWND parent);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    HWND Window() const { return window_; }

    void Show() override;
    void Maximize() override;
    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;
    void DoEvents() override;

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void Create(HINSTANCE instance, HWND parent);
    void PaintBackground(HDC dc);
    // The rectangle the preview fills: the host's client area, in its own coordinates for a
    // child, on screen for an overlay.
    RECT PreviewArea(HWND parent) const;

    HWND window_ = nullptr;
    HWND parent_ = nullptr; // the preview host; null when full screen
    bool overlay_ = false;  // the preview is a popup over the host rather than its child
    HDC dc_ = nullptr;      // the window's own DC, kept for the run
    HCURSOR cursor_ = nullptr;
    HBRUSH back_brush_ = nullptr;
    std::map<int, HFONT> fonts_; // by height in pixels
    int font_height_ = 0;
    bool end_requested_ = false;
};

} // namespace sorvane

// Win32 back end of the screen window. Stands in for nothing: this is the real thing, a GDI
// window drawn straight through its own device context (no back buffer), either full screen
// over every monitor or as a child filling a preview host's window. Limits: one window per
// process, ANSI text only. Under Wine, which shows nothing a process draws into a child of
// another process's window, the preview is instead an owned popup laid over the host's client
// area. Dependencies: user32, gdi32, both kept inside the .cpp: window handles cross this header
// as numbers.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    Win32Form();
    // The preview: fills the client area of the host window parent (an HWND), deaf to input,
    // ended when the host goes away.
    explicit Win32Form(std::uintptr_t parent);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    // The window's HWND; 0 once it is destroyed.
    std::uintptr_t Window() const;

    // Shows text in place of the rain, light gray on black and wrapped to the window's width,
    // and keeps it there until the run is over: the host went away, or the window was closed or
    // destroyed. For a preview, which must open no message box.
    void ShowTextUntilEnd(const std::string& text);

    void Show() override;
    void Maximize() override;
    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    // A font or a brush that cannot be made is a RunTimeError.
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;
    void DoEvents() override;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorvane

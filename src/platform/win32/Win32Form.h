// Win32 back end of the preview's window. Stands in for nothing: this is the real thing, a GDI
// window drawn straight through its own device context (no back buffer): one child filling a
// preview host's window, at the density of the host's monitor. The full screen is Win32Screens.
// Limits: the rain's text in Windows-1252 only. Under Wine, which shows nothing a process draws
// into a child of another process's window, the preview is instead an owned popup laid over the
// host's client area. Dependencies: user32, gdi32, shcore where the system has it (loaded at run
// time), all kept inside the .cpp: window handles cross this header as numbers.
#pragma once

#include "common/Density.h"
#include "platform/platform.h"
#include "platform/win32/GdiPainter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sorvane {

// Density: the rain lays itself out on a logical screen of 96-dpi pixels, the window's pixels
// divided by the scale (the monitor's dpi / 96, or the user's -scale), and every position and
// font size it draws is multiplied by the scale. A 200 % monitor thus shows the 96-dpi picture at
// twice the size, sharp, as the system would show a program that knows nothing of density, only
// without the blur.

// The density of the monitor that shows window (an HWND), or of the primary monitor when window
// is 0: its dpi over 96.
Density MonitorDensity(std::uintptr_t window);

// The preview's messages: the size of the system's GUI font at 96 dpi.
inline constexpr float MessagePoints = 8.0f;

class Win32Form : public Form1 {
  public:
    // The preview: fills the client area of the host window parent (an HWND), deaf to input,
    // ended when the host goes away. Its scale is that of the monitor the host is on.
    explicit Win32Form(std::uintptr_t parent);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    // The preview's HWND; 0 once it is destroyed.
    std::uintptr_t Window() const;
    Density DisplayDensity() const;
    // Another density than the monitor's (the user's -scale), before anything is drawn.
    void SetDensity(Density density);

    // Shows text in place of the rain, light gray on black in the GUI font at the window's scale,
    // wrapped to the window's width, and keeps it there until the run is over: the host went
    // away, or the window was closed or destroyed. For a preview, which must open no message box.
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

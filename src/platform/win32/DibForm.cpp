// The rain drawn into a DIB section.
#include "platform/win32/DibForm.h"

#include "common/Ending.h"
#include "platform/win32/GdiPainter.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvane {

DibForm::DibForm(int width_pixels, int height_pixels) : width_(width_pixels), height_(height_pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (dc)
            DeleteDC(dc);
        throw RunTimeError("cannot make a picture of " + std::to_string(width_) + " x " +
                           std::to_string(height_) + " pixels");
    }
    dc_ = reinterpret_cast<std::uintptr_t>(dc);
    bitmap_ = reinterpret_cast<std::uintptr_t>(bitmap);
    bits_ = static_cast<std::uint8_t*>(bits);
    old_bitmap_ = reinterpret_cast<std::uintptr_t>(SelectObject(dc, bitmap));
    painter_ = std::make_unique<GdiPainter>(dc_);
}

DibForm::~DibForm()
{
    painter_.reset();
    HDC dc = reinterpret_cast<HDC>(dc_);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_bitmap_));
    DeleteObject(reinterpret_cast<HBITMAP>(bitmap_));
    DeleteDC(dc);
}

void DibForm::SetDensity(Density density) { painter_->SetDensity(density); }

std::span<const std::uint8_t> DibForm::Pixels() const
{
    // GDI may still hold drawing back; the bits are only whole once it has done it.
    GdiFlush();
    return {bits_, static_cast<std::size_t>(width_) * height_ * 4};
}

float DibForm::Width() const
{
    return static_cast<float>(painter_->DisplayDensity().Logical(width_) * TwipsPerPixel);
}

float DibForm::Height() const
{
    return static_cast<float>(painter_->DisplayDensity().Logical(height_) * TwipsPerPixel);
}

void DibForm::SetForeColor(Colour colour) { painter_->SetForeColor(colour); }

void DibForm::SetFontSize(float points) { painter_->SetFontSize(points); }

void DibForm::SetBackColor(Colour colour) { painter_->SetBackColor(colour, width_, height_); }

bool DibForm::SetBkMode(int mode) { return painter_->SetBkMode(mode); }

bool DibForm::TextOutA(int x, int y, std::string_view text) { return painter_->PutText(x, y, text); }

} // namespace sorvane

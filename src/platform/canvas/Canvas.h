// Software device context: a framebuffer that lasts the whole run, drawn with FreeType.
// It stands in for a window's device context where there is no GDI: text colour, font size in
// points (at 96 dpi times the display's scale, fractional sizes welcome), a background colour that
// repaints everything,
// background modes 1 (transparent) and 2 (opaque), and TextOut of Windows-1252 bytes at the
// character cell's top-left corner. Like a raster font, a glyph draws nothing outside its cell
// (its advance across, ascent plus descent down), so an opaque cell over it wipes all of it. It
// keeps a record of what changed so that a window can show only that (DamageList.h), and draws
// its glyphs from a cache that canvases may share (GlyphCache.h). Dependencies: FreeType,
// fontconfig (font lookup only).
#pragma once

#include "common/Density.h"
#include "common/Rect.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class GlyphCache;

// Finds a small sans-serif font file that covers Windows-1252 through fontconfig. Throws
// std::runtime_error with a clear message when there is none.
std::string FindRainFontFile();
// Frees what fontconfig holds for the whole process. A program that has its font file and looks
// up no other may call it once; FreeType then opens the file alone.
void ReleaseFontLookup();

class Canvas {
  public:
    // Loads the font file with FreeType; throws std::runtime_error when it cannot.
    explicit Canvas(const std::string& font_file);
    // Draws with glyphs shared with other canvases (the screens of a wall).
    explicit Canvas(std::shared_ptr<GlyphCache> glyphs);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Pixels are 0x00RRGGBB. Resize makes the canvas own its pixels; AttachPixels draws into memory
    // owned by someone else from then on (a window's image, which starts out black: zero). Either
    // way what still fits is kept, copied over from the pixels before (which must still be there),
    // the rest shows the background colour, and the whole counts as changed.
    void Resize(int width, int height);
    void AttachPixels(std::uint32_t* pixels, int width, int height, int pitch_bytes);
    int Width() const;
    int Height() const;
    const std::uint32_t* Pixels() const;
    int PitchBytes() const;
    std::uint32_t PixelAt(int x, int y) const;

    // The display's density: points are drawn at its dpi, so that a glyph on a 2x screen has twice
    // the pixels of the same glyph on a standard one. Positions stay in the canvas's own pixels.
    void SetDensity(Density density);
    Density DisplayDensity() const;

    void SetTextColour(Colour colour);
    void SetFontSize(float points);
    float FontSize() const;
    void SetBackground(Colour colour);
    Colour Background() const;
    bool SetBkMode(int mode);
    int BkMode() const;
    // Returns the area it changed, clipped to the canvas: the cell in opaque mode, the glyphs' boxes
    // in transparent mode; what a window must show. Empty where nothing changed.
    Rect TextOut(int x, int y, std::string_view text);
    // A rectangle filled with a colour, as a brush fills it, and a frame of a thickness inside a
    // rectangle's edges: what a box of the program's own is drawn with. Clipped to the canvas.
    void FillRect(const Rect& area, Colour colour);
    void FrameRect(const Rect& area, int thickness, Colour colour);
    // The size in pixels of the cells TextOut would fill with the text at the current font size,
    // so that a back end can lay out a message of its own.
    int TextWidth(std::string_view text);
    int LineHeight() const;

    // The glyphs it draws with, which may be kept from one run to the next (GlyphCache.h).
    GlyphCache& Glyphs();

    // What changed since the last call, as a window shows it (DamageList.h): each text's glyph boxes
    // (its cell where opaque) and each fill; the whole canvas where its background was set or its
    // pixels are new; their tiles where a great many areas changed.
    std::vector<Rect> TakeChanges();
    void MarkAllChanged();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorvane

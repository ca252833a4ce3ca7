// Software device context: XRGB8888 pixels, the device context's state, text drawn from the glyph
// cache and the record of what changed.
#include "platform/canvas/Canvas.h"

#include "platform/canvas/DamageList.h"
#include "platform/canvas/GlyphBlend.h"
#include "platform/canvas/GlyphCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace sorvane {

namespace {

// The window's font before the rain sets its first size.
constexpr float InitialPoints = 6.75F;
// FreeType takes sizes in 64ths of a point; a smaller size would be zero. The largest size is
// far beyond anything the rain asks for (8 points) and keeps a glyph's bitmap well inside the
// 16-bit fields of the cache, whatever size a caller passes.
constexpr float SmallestPoints = 1.0F / 64.0F;
constexpr float LargestPoints = 1000.0F;

std::uint32_t PixelOf(Colour colour)
{
    return (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(colour)) << 8) | static_cast<std::uint32_t>(BlueOf(colour));
}

std::uint32_t* RowOf(std::uint32_t* pixels, int pitch_bytes, int y)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y) * pitch_bytes);
}

// A position worked out in 64 bits (a pen far along a long text) as a rectangle's edge; one that
// does not fit an int lies far off any canvas either way.
int Clamped(long long position)
{
    return static_cast<int>(std::clamp<long long>(position, INT_MIN, INT_MAX));
}

} // namespace

struct Canvas::Impl {
    std::shared_ptr<GlyphCache> glyphs;
    SizeCache* current = nullptr;
    // Whether the cache has been told that the size in force is drawn at the density in force.
    bool current_noted = false;

    float font_points = InitialPoints;
    Density density;
    std::uint32_t text_pixel = 0;
    Colour background = 0;
    std::uint32_t background_pixel = 0;
    int mode = Transparent;

    std::vector<std::uint32_t> owned;
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch_bytes = 0;
    DamageList changes;

    std::uint32_t* Row(int y) const { return RowOf(pixels, pitch_bytes, y); }

    Rect Bounds() const { return Rect{0, 0, width, height}; }

    // The current size, the cache told that it is drawn: a file then keeps it for this density.
    SizeCache& DrawnSize()
    {
        if (!current_noted) {
            glyphs->NoteDrawn(*current, density);
            current_noted = true;
        }
        return *current;
    }

    // Moves the picture to other pixels, which hold the background colour: what still fits is
    // copied over from the pixels in use, which are still there. Everything counts as changed.
    void MoveTo(std::uint32_t* to, int to_width, int to_height, int to_pitch_bytes)
    {
        const int kept_width = std::min(to_width, width), kept_height = std::min(to_height, height);
        for (int y = 0; to != nullptr && y < kept_height; ++y) {
            const std::uint32_t* source = Row(y);
            std::copy(source, source + kept_width, RowOf(to, to_pitch_bytes, y));
        }
        pixels = to;
        width = to_width;
        height = to_height;
        pitch_bytes = to_pitch_bytes;
        changes.Resize(width, height);
        changes.AddAll();
    }

    // Returns the part of the canvas filled.
    Rect Fill(const Rect& area, std::uint32_t pixel)
    {
        const Rect clipped = Intersection(area, Bounds());
        for (long long y = clipped.y; y < clipped.Bottom(); ++y) {
            std::uint32_t* row = Row(static_cast<int>(y));
            std::fill(row + clipped.x, row + clipped.Right(), pixel);
        }
        return clipped;
    }

    // Returns the part of the canvas the glyph touched.
    Rect DrawGlyph(const SizeCache& size, const Glyph& glyph, long long pen_x, long long baseline)
    {
        const Rect placed{Clamped(pen_x + glyph.left), Clamped(baseline - glyph.top), glyph.width,
                          glyph.rows};
        const Rect clipped = Intersection(placed, Bounds());
        if (clipped.Empty())
            return {};
        const std::uint8_t* coverage = size.coverage.data() + glyph.coverage_offset +
                                       static_cast<std::size_t>(clipped.y - placed.y) * glyph.width +
                                       static_cast<std::size_t>(clipped.x - placed.x);
        for (int y = clipped.y; y < clipped.Bottom(); ++y, coverage += glyph.width)
            BlendRow(Row(y) + clipped.x, coverage, static_cast<std::size_t>(clipped.width), text_pixel);
        return clipped;
    }
};

Canvas::Canvas(const std::string& font_file) : Canvas(std::make_shared<GlyphCache>(font_file)) {}

Canvas::Canvas(std::shared_ptr<GlyphCache> glyphs) : impl_(std::make_unique<Impl>())
{
    impl_->glyphs = std::move(glyphs);
    SetFontSize(InitialPoints);
}

Canvas::~Canvas() = default;

void Canvas::Resize(int width, int height)
{
    Impl& canvas = *impl_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (canvas.pixels == canvas.owned.data() && width == canvas.width && height == canvas.height)
        return;
    std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height, canvas.background_pixel);
    canvas.MoveTo(resized.data(), width, height, width * static_cast<int>(sizeof(std::uint32_t)));
    canvas.owned.swap(resized);
}

void Canvas::AttachPixels(std::uint32_t* pixels, int width, int height, int pitch_bytes)
{
    Impl& canvas = *impl_;
    const bool usable = pixels != nullptr && width > 0 && height > 0 &&
                        pitch_bytes >= width * static_cast<int>(sizeof(std::uint32_t));
    if (!usable) {
        canvas.MoveTo(nullptr, 0, 0, 0);
    } else {
        // The memory is black already; any other background is painted first.
        if (canvas.background_pixel != 0) {
            for (int y = 0; y < height; ++y)
                std::fill(RowOf(pixels, pitch_bytes, y), RowOf(pixels, pitch_bytes, y) + width,
                          canvas.background_pixel);
        }
        canvas.MoveTo(pixels, width, height, pitch_bytes);
    }
    std::vector<std::uint32_t>().swap(canvas.owned);
}

int Canvas::Width() const { return impl_->width; }

int Canvas::Height() const { return impl_->height; }

const std::uint32_t* Canvas::Pixels() const { return impl_->pixels; }

int Canvas::PitchBytes() const { return impl_->pitch_bytes; }

std::uint32_t Canvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= impl_->width || y >= impl_->height)
        return 0;
    return impl_->Row(y)[x];
}

void Canvas::SetTextColour(Colour colour) { impl_->text_pixel = PixelOf(colour); }

void Canvas::SetDensity(Density density)
{
    impl_->density = density;
    // The glyphs of the size in force were made for the old density.
    impl_->current = nullptr;
    SetFontSize(impl_->font_points);
}

Density Canvas::DisplayDensity() const { return impl_->density; }

void Canvas::SetFontSize(float points)
{
    Impl& canvas = *impl_;
    canvas.font_points = points;
    const float usable =
        std::isfinite(points) ? std::clamp(points, SmallestPoints, LargestPoints) : InitialPoints;
    // Sizes are cached by the pixels they come to, so a scaled screen costs what a standard one
    // with the same glyph sizes costs. At scale 1 this is the size in points exactly.
    const int size_26_6 = canvas.density.FontSize26_6(usable);
    if (canvas.current != nullptr && canvas.current->size_26_6 == size_26_6)
        return;
    canvas.current = &canvas.glyphs->Size(size_26_6);
    canvas.current_noted = false;
}

float Canvas::FontSize() const { return impl_->font_points; }

void Canvas::SetBackground(Colour colour)
{
    Impl& canvas = *impl_;
    canvas.background = colour;
    canvas.background_pixel = PixelOf(colour);
    canvas.Fill(canvas.Bounds(), canvas.background_pixel);
    canvas.changes.AddAll();
}

Colour Canvas::Background() const { return impl_->background; }

bool Canvas::SetBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque)
        return false;
    impl_->mode = mode;
    return true;
}

int Canvas::BkMode() const { return impl_->mode; }

Rect Canvas::TextOut(int x, int y, std::string_view text)
{
    Impl& canvas = *impl_;
    if (canvas.width == 0 || canvas.height == 0 || text.empty())
        return {};
    SizeCache& size = canvas.DrawnSize();
    GlyphCache& glyphs = *canvas.glyphs;
    long long cell_width = 0;
    for (const char byte : text)
        cell_width += glyphs.GlyphOf(size, static_cast<std::uint8_t>(byte)).advance;
    Rect changed;
    if (canvas.mode == Opaque) {
        changed = canvas.Fill(Rect{x, y, Clamped(cell_width), size.ascender - size.descender},
                              canvas.background_pixel);
        // Glyphs in the background colour over their own cell change nothing: any opacity of a
        // colour over itself gives that colour. The rain's erasers are such text.
        if (canvas.text_pixel == canvas.background_pixel) {
            canvas.changes.Add(changed);
            return changed;
        }
    }
    long long pen_x = x;
    const long long baseline = static_cast<long long>(y) + size.ascender;
    for (const char byte : text) {
        const Glyph& glyph = size.glyphs[static_cast<std::uint8_t>(byte)];
        if (glyph.width != 0)
            changed = Union(changed, canvas.DrawGlyph(size, glyph, pen_x, baseline));
        pen_x += glyph.advance;
    }
    canvas.changes.Add(changed);
    return changed;
}

void Canvas::FillRect(const Rect& area, Colour colour)
{
    impl_->changes.Add(impl_->Fill(area, PixelOf(colour)));
}

void Canvas::FrameRect(const Rect& area, int thickness, Colour colour)
{
    const int across = std::min(thickness, area.height), down = std::min(thickness, area.width);
    FillRect({area.x, area.y, area.width, across}, colour);
    FillRect({area.x, area.y + area.height - across, area.width, across}, colour);
    FillRect({area.x, area.y, down, area.height}, colour);
    FillRect({area.x + area.width - down, area.y, down, area.height}, colour);
}

int Canvas::TextWidth(std::string_view text)
{
    SizeCache& size = impl_->DrawnSize();
    long long width = 0;
    for (const char byte : text)
        width += impl_->glyphs->GlyphOf(size, static_cast<std::uint8_t>(byte)).advance;
    return static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
}

int Canvas::LineHeight() const { return impl_->current->ascender - impl_->current->descender; }

GlyphCache& Canvas::Glyphs() { return *impl_->glyphs; }

std::vector<Rect> Canvas::TakeChanges() { return impl_->changes.Take(); }

void Canvas::MarkAllChanged() { impl_->changes.AddAll(); }

} // namespace sorvane

// Software device context: XRGB8888 pixels, FreeType text with a glyph cache per font size, and
// a coarse tile record of what changed since a window last showed the canvas.
#include "platform/canvas/Canvas.h"

#include "platform/canvas/GlyphFile.h"
#include "platform/canvas/Windows1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace sorvane {

namespace {

// Changes are recorded in 16 x 16 tiles: a frame's scattered stamps then become a few dozen
// rectangles to show rather than thousands.
constexpr int TileShift = 4;
constexpr int TileSize = 1 << TileShift;
// The window's font before the rain sets its first size.
constexpr float InitialPoints = 6.75F;
// FreeType takes sizes in 64ths of a point; a smaller size would be zero. The largest size is
// far beyond anything the rain asks for (8 points) and keeps a glyph's bitmap well inside the
// 16-bit fields of the cache, whatever size a caller passes.
constexpr float SmallestPoints = 1.0F / 64.0F;
constexpr float LargestPoints = 1000.0F;
// Points are meant for the standard screen the sizes were chosen on; a denser screen's scale
// multiplies the size rather than the dpi, so that the cache is keyed by the pixels drawn.
constexpr auto Dpi = static_cast<FT_UInt>(StandardDpi);
// Up to this size every glyph of a size is rendered on its first use (a few kilobytes); above
// it glyphs are rendered one by one, as a whole large size would cost megabytes.
constexpr int LargestBatchedSize26_6 = 16 * 64;
// The bytes rendered together: the printable ASCII and most of the Latin-1 letters, which is
// what text usually holds (and all the rain draws). Others are rendered when first asked for.
constexpr int FirstBatchedByte = 32;
constexpr int BatchedBytes = 200;

std::uint32_t PixelOf(Colour colour)
{
    return (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(colour)) << 8) | static_cast<std::uint32_t>(BlueOf(colour));
}

// x * a / 255 rounded, exact for x and a within 0..255.
inline std::uint32_t Scale255(std::uint32_t value)
{
    value += 128;
    return (value + (value >> 8)) >> 8;
}

inline std::uint32_t Blend(std::uint32_t destination, std::uint32_t source, std::uint32_t alpha)
{
    const std::uint32_t rest = 255 - alpha;
    const std::uint32_t red = Scale255(((source >> 16) & 0xFF) * alpha + ((destination >> 16) & 0xFF) * rest);
    const std::uint32_t green = Scale255(((source >> 8) & 0xFF) * alpha + ((destination >> 8) & 0xFF) * rest);
    const std::uint32_t blue = Scale255((source & 0xFF) * alpha + (destination & 0xFF) * rest);
    return (red << 16) | (green << 8) | blue;
}

FT_F26Dot6 RoundPixels(FT_Pos value) { return (value + 32) >> 6; }

// A rectangle as half-open edges in 64-bit, so that far-off positions cannot overflow.
struct Box {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    void Include(const Box& other)
    {
        if (other.Empty()) {
            return;
        }
        if (Empty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

} // namespace

struct Canvas::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string font_file;
    int face_size_26_6 = 0;
    SizeTable sizes;
    // Whether glyphs were rendered that the glyph file read last, if any, lacks.
    bool glyphs_rendered = false;
    SizeCache* current = nullptr;
    std::vector<std::uint8_t> staging;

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

    int tiles_across = 0;
    int tiles_down = 0;
    std::vector<std::uint8_t> dirty_tiles;
    bool any_dirty = false;
    bool all_dirty = false;

    ~Impl()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    // What glyphs rendered now are made from; nothing where the font file cannot be looked at.
    std::optional<GlyphSource> Source() const;

    std::uint32_t* Row(int y) const
    {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch_bytes);
    }

    Box Clip(const Box& box) const
    {
        Box clipped{std::max(box.left, 0LL), std::max(box.top, 0LL),
                    std::min(box.right, static_cast<long long>(width)),
                    std::min(box.bottom, static_cast<long long>(height))};
        return clipped;
    }

    bool SetFaceSize(int size_26_6)
    {
        if (face_size_26_6 == size_26_6) {
            return true;
        }
        if (FT_Set_Char_Size(face, 0, size_26_6, Dpi, Dpi) != 0) {
            face_size_26_6 = 0;
            return false;
        }
        face_size_26_6 = size_26_6;
        return true;
    }

    std::unique_ptr<SizeCache> MakeSize(int size_26_6)
    {
        auto size = std::make_unique<SizeCache>();
        size->size_26_6 = size_26_6;
        if (SetFaceSize(size_26_6)) {
            size->ascender = static_cast<int>(RoundPixels(face->size->metrics.ascender));
            size->descender = static_cast<int>(RoundPixels(face->size->metrics.descender));
        }
        return size;
    }

    const Glyph& GlyphOf(SizeCache& size, std::uint8_t byte)
    {
        Glyph& glyph = size.glyphs[byte];
        if (glyph.ready) {
            return glyph;
        }
        if (size.size_26_6 <= LargestBatchedSize26_6 && !size.batch_rendered && byte >= FirstBatchedByte &&
            byte < FirstBatchedByte + BatchedBytes) {
            RenderBatch(size);
        } else {
            glyph.ready = true;
            glyphs_rendered = true;
            if (SetFaceSize(size.size_26_6)) {
                Render(size, glyph, byte, size.coverage);
            }
        }
        return glyph;
    }

    // Switching FreeType's size costs several times as much as rendering a glyph, and the rain
    // cycles through many sizes, so the common bytes of a small size are rendered at once.
    void RenderBatch(SizeCache& size)
    {
        size.batch_rendered = true;
        glyphs_rendered = true;
        for (int byte = FirstBatchedByte; byte < FirstBatchedByte + BatchedBytes; ++byte) {
            size.glyphs[byte].ready = true;
        }
        if (!SetFaceSize(size.size_26_6)) {
            return;
        }
        staging.assign(size.coverage.begin(), size.coverage.end());
        for (int byte = FirstBatchedByte; byte < FirstBatchedByte + BatchedBytes; ++byte) {
            Render(size, size.glyphs[byte], static_cast<std::uint8_t>(byte), staging);
        }
        size.coverage.assign(staging.begin(), staging.end());
    }

    // Appends the glyph's coverage inside its cell to the store; a glyph that fails to load stays
    // empty. Ink outside the cell is dropped, as a raster font has none there: an opaque cell
    // drawn over the glyph must wipe all of it.
    void Render(const SizeCache& size, Glyph& glyph, std::uint8_t byte, std::vector<std::uint8_t>& store)
    {
        const FT_UInt index = FT_Get_Char_Index(face, CodePointOfWindows1252(byte));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = static_cast<std::int16_t>(RoundPixels(slot->advance.x));
        const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        if (bitmap.width == 0 || bitmap.rows == 0 || (!gray && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)) {
            return;
        }
        // Bitmap columns and rows that fall inside the cell, counted from the bitmap's top-left.
        const long long first_column = std::max(0LL, -static_cast<long long>(slot->bitmap_left));
        const long long end_column = std::min(static_cast<long long>(bitmap.width),
                                              static_cast<long long>(glyph.advance) - slot->bitmap_left);
        const long long first_row = std::max(0LL, static_cast<long long>(slot->bitmap_top) - size.ascender);
        const long long end_row = std::min(static_cast<long long>(bitmap.rows),
                                           static_cast<long long>(slot->bitmap_top) - size.descender);
        if (end_column <= first_column || end_row <= first_row) {
            return;
        }
        glyph.left = static_cast<std::int16_t>(slot->bitmap_left + first_column);
        glyph.top = static_cast<std::int16_t>(slot->bitmap_top - first_row);
        glyph.width = static_cast<std::uint16_t>(end_column - first_column);
        glyph.rows = static_cast<std::uint16_t>(end_row - first_row);
        glyph.coverage_offset = static_cast<std::uint32_t>(store.size());
        const std::size_t pixel_count = static_cast<std::size_t>(glyph.width) * glyph.rows;
        store.resize(store.size() + (pixel_count + 1) / 2, 0);
        std::uint8_t* packed = store.data() + glyph.coverage_offset;
        std::size_t pixel = 0;
        for (long long row = first_row; row < end_row; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (long long column = first_column; column < end_column; ++column, ++pixel) {
                unsigned int level = 15;
                if (gray) {
                    level = (source[column] * 15U + 127U) / 255U;
                } else if ((source[column >> 3] & (0x80U >> (column & 7))) == 0) {
                    level = 0;
                }
                packed[pixel >> 1] |= static_cast<std::uint8_t>(level << ((pixel & 1U) * 4U));
            }
        }
    }

    void ResizeTiles()
    {
        tiles_across = (width + TileSize - 1) >> TileShift;
        tiles_down = (height + TileSize - 1) >> TileShift;
        dirty_tiles.assign(static_cast<std::size_t>(tiles_across) * tiles_down, 0);
        any_dirty = false;
        all_dirty = false;
    }

    // Expects a box already clipped to the canvas.
    void MarkDirty(const Box& box)
    {
        if (all_dirty || box.Empty()) {
            return;
        }
        const int first_column = static_cast<int>(box.left) >> TileShift;
        const int last_column = static_cast<int>(box.right - 1) >> TileShift;
        const int first_row = static_cast<int>(box.top) >> TileShift;
        const int last_row = static_cast<int>(box.bottom - 1) >> TileShift;
        for (int row = first_row; row <= last_row; ++row) {
            std::uint8_t* tiles = dirty_tiles.data() + static_cast<std::size_t>(row) * tiles_across;
            std::fill(tiles + first_column, tiles + last_column + 1, std::uint8_t{1});
        }
        any_dirty = true;
    }

    void MarkAllDirty()
    {
        all_dirty = width > 0 && height > 0;
        any_dirty = all_dirty;
    }

    void Fill(const Box& box, std::uint32_t pixel)
    {
        const Box clipped = Clip(box);
        if (clipped.Empty()) {
            return;
        }
        for (long long y = clipped.top; y < clipped.bottom; ++y) {
            std::uint32_t* row = Row(static_cast<int>(y));
            std::fill(row + clipped.left, row + clipped.right, pixel);
        }
        MarkDirty(clipped);
    }

    // Returns the part of the canvas the glyph touched.
    Box DrawGlyph(const SizeCache& size, const Glyph& glyph, long long pen_x, long long baseline)
    {
        if (glyph.width == 0) {
            return {};
        }
        const Box placed{pen_x + glyph.left, baseline - glyph.top, pen_x + glyph.left + glyph.width,
                         baseline - glyph.top + glyph.rows};
        const Box clipped = Clip(placed);
        if (clipped.Empty()) {
            return {};
        }
        const std::uint8_t* coverage = size.coverage.data() + glyph.coverage_offset;
        const auto skip_columns = static_cast<std::size_t>(clipped.left - placed.left);
        const auto columns = static_cast<std::size_t>(clipped.right - clipped.left);
        for (long long y = clipped.top; y < clipped.bottom; ++y) {
            std::size_t pixel = static_cast<std::size_t>(y - placed.top) * glyph.width + skip_columns;
            std::uint32_t* target = Row(static_cast<int>(y)) + clipped.left;
            for (std::size_t column = 0; column < columns; ++column, ++pixel) {
                const std::uint32_t level = (coverage[pixel >> 1] >> ((pixel & 1U) * 4U)) & 0xFU;
                if (level == 15) {
                    target[column] = text_pixel;
                } else if (level != 0) {
                    target[column] = Blend(target[column], text_pixel, level * 17);
                }
            }
        }
        return clipped;
    }
};

Canvas::Canvas(const std::string& font_file) : impl_(std::make_unique<Impl>())
{
    impl_->font_file = font_file;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        throw std::runtime_error("cannot start FreeType to load the font \"" + font_file + "\"");
    }
    const FT_Error error = FT_New_Face(impl_->library, font_file.c_str(), 0, &impl_->face);
    if (error != 0) {
        impl_->face = nullptr;
        throw std::runtime_error("cannot load the font file \"" + font_file + "\" (FreeType error " +
                                 std::to_string(error) + ")");
    }
    if (FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE) != 0) {
        throw std::runtime_error("the font file \"" + font_file + "\" has no Unicode character map");
    }
    SetFontSize(InitialPoints);
}

Canvas::~Canvas() = default;

void Canvas::Resize(int width, int height)
{
    Impl& canvas = *impl_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (canvas.pixels == canvas.owned.data() && width == canvas.width && height == canvas.height) {
        return;
    }
    std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height, canvas.background_pixel);
    const int kept_width = std::min(width, canvas.width);
    const int kept_height = std::min(height, canvas.height);
    for (int y = 0; y < kept_height; ++y) {
        const std::uint32_t* source = canvas.Row(y);
        std::copy(source, source + kept_width, resized.data() + static_cast<std::size_t>(y) * width);
    }
    canvas.owned.swap(resized);
    canvas.pixels = canvas.owned.data();
    canvas.width = width;
    canvas.height = height;
    canvas.pitch_bytes = width * static_cast<int>(sizeof(std::uint32_t));
    canvas.ResizeTiles();
    canvas.MarkAllDirty();
}

void Canvas::AttachPixels(std::uint32_t* pixels, int width, int height, int pitch_bytes)
{
    Impl& canvas = *impl_;
    std::vector<std::uint32_t>().swap(canvas.owned);
    const bool usable = pixels != nullptr && width > 0 && height > 0 &&
                        pitch_bytes >= width * static_cast<int>(sizeof(std::uint32_t));
    canvas.pixels = usable ? pixels : nullptr;
    canvas.width = usable ? width : 0;
    canvas.height = usable ? height : 0;
    canvas.pitch_bytes = usable ? pitch_bytes : 0;
    canvas.ResizeTiles();
    canvas.MarkAllDirty();
}

int Canvas::Width() const { return impl_->width; }

int Canvas::Height() const { return impl_->height; }

const std::uint32_t* Canvas::Pixels() const { return impl_->pixels; }

int Canvas::PitchBytes() const { return impl_->pitch_bytes; }

std::uint32_t Canvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) {
        return 0;
    }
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
    if (canvas.current != nullptr && canvas.current->size_26_6 == size_26_6) {
        return;
    }
    std::unique_ptr<SizeCache>& size = canvas.sizes[size_26_6];
    if (!size) {
        size = canvas.MakeSize(size_26_6);
    }
    canvas.current = size.get();
}

float Canvas::FontSize() const { return impl_->font_points; }

void Canvas::SetBackground(Colour colour)
{
    Impl& canvas = *impl_;
    canvas.background = colour;
    canvas.background_pixel = PixelOf(colour);
    for (int y = 0; y < canvas.height; ++y) {
        std::uint32_t* row = canvas.Row(y);
        std::fill(row, row + canvas.width, canvas.background_pixel);
    }
    canvas.MarkAllDirty();
}

Colour Canvas::Background() const { return impl_->background; }

bool Canvas::SetBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque) {
        return false;
    }
    impl_->mode = mode;
    return true;
}

int Canvas::BkMode() const { return impl_->mode; }

bool Canvas::TextOut(int x, int y, std::string_view text)
{
    Impl& canvas = *impl_;
    if (canvas.width == 0 || canvas.height == 0 || text.empty()) {
        return true;
    }
    SizeCache& size = *canvas.current;
    long long cell_width = 0;
    for (const char byte : text) {
        cell_width += canvas.GlyphOf(size, static_cast<std::uint8_t>(byte)).advance;
    }
    const Box cell{x, y, x + cell_width, static_cast<long long>(y) + size.ascender - size.descender};
    if (canvas.mode == Opaque) {
        canvas.Fill(cell, canvas.background_pixel);
    }
    Box touched;
    long long pen_x = x;
    const long long baseline = static_cast<long long>(y) + size.ascender;
    for (const char byte : text) {
        const Glyph& glyph = size.glyphs[static_cast<std::uint8_t>(byte)];
        touched.Include(canvas.DrawGlyph(size, glyph, pen_x, baseline));
        pen_x += glyph.advance;
    }
    canvas.MarkDirty(touched);
    return true;
}

void Canvas::FillRect(const Rect& area, Colour colour)
{
    if (!area.Empty())
        impl_->Fill(Box{area.x, area.y, area.Right(), area.Bottom()}, PixelOf(colour));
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
    long long width = 0;
    for (const char byte : text) {
        width += impl_->GlyphOf(*impl_->current, static_cast<std::uint8_t>(byte)).advance;
    }
    return static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
}

int Canvas::LineHeight() const { return impl_->current->ascender - impl_->current->descender; }

std::vector<Rect> Canvas::TakeDirty()
{
    Impl& canvas = *impl_;
    std::vector<Rect> rects;
    if (!canvas.any_dirty) {
        return rects;
    }
    if (canvas.all_dirty) {
        rects.push_back({0, 0, canvas.width, canvas.height});
    } else {
        // Runs of dirty tiles per tile row; a run that exactly continues one from the row above
        // extends that rectangle downwards.
        std::vector<std::size_t> open;
        std::vector<std::size_t> next_open;
        for (int row = 0; row < canvas.tiles_down; ++row) {
            const std::uint8_t* tiles =
                canvas.dirty_tiles.data() + static_cast<std::size_t>(row) * canvas.tiles_across;
            const int top = row << TileShift;
            const int bottom = std::min(top + TileSize, canvas.height);
            next_open.clear();
            int column = 0;
            while (column < canvas.tiles_across) {
                if (tiles[column] == 0) {
                    ++column;
                    continue;
                }
                const int first = column;
                while (column < canvas.tiles_across && tiles[column] != 0) {
                    ++column;
                }
                const int left = first << TileShift;
                const int right = std::min(column << TileShift, canvas.width);
                auto above = std::find_if(open.begin(), open.end(), [&](std::size_t index) {
                    return rects[index].x == left && rects[index].width == right - left;
                });
                if (above != open.end()) {
                    rects[*above].height = bottom - rects[*above].y;
                    next_open.push_back(*above);
                } else {
                    rects.push_back({left, top, right - left, bottom - top});
                    next_open.push_back(rects.size() - 1);
                }
            }
            open.swap(next_open);
        }
    }
    std::fill(canvas.dirty_tiles.begin(), canvas.dirty_tiles.end(), std::uint8_t{0});
    canvas.any_dirty = false;
    canvas.all_dirty = false;
    return rects;
}

void Canvas::MarkAllDirty() { impl_->MarkAllDirty(); }

std::optional<GlyphSource> Canvas::Impl::Source() const
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(font_file, error);
    if (error)
        return std::nullopt;
    const auto changed = std::filesystem::last_write_time(font_file, error);
    if (error)
        return std::nullopt;
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    return GlyphSource{font_file, static_cast<std::uint64_t>(bytes),
                       static_cast<std::int64_t>(changed.time_since_epoch().count()),
                       static_cast<std::uint32_t>((major << 16) | (minor << 8) | patch)};
}

bool Canvas::LoadGlyphs(const std::string& file)
{
    std::optional<GlyphFileContent> content = ReadGlyphFile(file);
    return content && TakeGlyphs(std::move(*content));
}

bool Canvas::TakeGlyphs(GlyphFileContent&& content)
{
    Impl& canvas = *impl_;
    if (canvas.Source() != content.source)
        return false;
    const auto has_glyphs = [](const SizeCache& size) {
        return std::any_of(size.glyphs.begin(), size.glyphs.end(),
                           [](const Glyph& glyph) { return glyph.ready; });
    };
    // Glyphs rendered before the file came, at sizes it lacks, are still to be written.
    bool rendered_beyond_file = false;
    for (const auto& [key, size] : canvas.sizes) {
        rendered_beyond_file = rendered_beyond_file || (has_glyphs(*size) && content.sizes.count(key) == 0);
    }
    // Sizes with glyphs keep them; the file adds sizes, or fills those with none yet.
    for (auto& [key, size] : content.sizes) {
        std::unique_ptr<SizeCache>& in_use = canvas.sizes[key];
        if (!in_use || !has_glyphs(*in_use)) {
            if (in_use && canvas.current == in_use.get())
                canvas.current = size.get();
            in_use = std::move(size);
        }
    }
    canvas.glyphs_rendered = rendered_beyond_file;
    return true;
}

bool Canvas::SaveGlyphs(const std::string& file)
{
    Impl& canvas = *impl_;
    const std::optional<GlyphSource> source = canvas.Source();
    if (!canvas.glyphs_rendered || !source || !WriteGlyphFile(file, GlyphFileBytes(*source, canvas.sizes)))
        return false;
    canvas.glyphs_rendered = false;
    return true;
}

} // namespace sorvane

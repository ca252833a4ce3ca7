// The glyph cache: FreeType's face set to one size at a time, glyphs rendered into each size's
// coverage, and the kept file taken in and written back.
#include "platform/canvas/GlyphCache.h"

#include "platform/canvas/GlyphFile.h"
#include "platform/canvas/Windows1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace sorvane {

namespace {

// Points are meant for the standard screen the sizes were chosen on; a denser screen's scale
// multiplies the size rather than the dpi, so that sizes are keyed by the pixels drawn.
constexpr auto Dpi = static_cast<FT_UInt>(StandardDpi);
// Up to this size every glyph of a size is rendered on its first use (a few kilobytes); above
// it glyphs are rendered one by one, as a whole large size would cost megabytes.
constexpr int LargestBatchedSize26_6 = 16 * 64;
// The bytes rendered together: the printable ASCII and most of the Latin-1 letters, which is
// what text usually holds (and all the rain draws). Others are rendered when first asked for.
constexpr int FirstBatchedByte = 32;
constexpr int BatchedBytes = 200;
// Sizes below this are found in an array: the rain's (4 to 8 points) at every scale up to 4, and
// the messages' at the usual scales. 32 KB of pointers.
constexpr int NearSizes = 4096;

FT_F26Dot6 RoundPixels(FT_Pos value) { return (value + 32) >> 6; }

bool HasGlyphs(const SizeCache& size)
{
    return std::any_of(size.glyphs.begin(), size.glyphs.end(),
                       [](const Glyph& glyph) { return glyph.ready; });
}

// Adds a density to a size's list, which is kept in order so that two lists of the same
// densities compare equal.
void AddDensity(std::vector<Density>& densities, Density density)
{
    const auto at = std::lower_bound(densities.begin(), densities.end(), density,
                                     [](Density a, Density b) { return a.Scale() < b.Scale(); });
    if (at == densities.end() || *at != density)
        densities.insert(at, density);
}

bool Shares(const std::vector<Density>& a, const std::vector<Density>& b)
{
    return std::any_of(a.begin(), a.end(),
                       [&](Density density) { return std::find(b.begin(), b.end(), density) != b.end(); });
}

} // namespace

struct GlyphCache::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string font_file;
    int size_26_6 = 0;

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    bool SetSize(int size)
    {
        if (size_26_6 == size)
            return true;
        if (FT_Set_Char_Size(face, 0, size, Dpi, Dpi) != 0) {
            size_26_6 = 0;
            return false;
        }
        size_26_6 = size;
        return true;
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
        if (bitmap.width == 0 || bitmap.rows == 0 || (!gray && bitmap.pixel_mode != FT_PIXEL_MODE_MONO))
            return;
        // Bitmap columns and rows that fall inside the cell, counted from the bitmap's top-left.
        const long long first_column = std::max(0LL, -static_cast<long long>(slot->bitmap_left));
        const long long end_column = std::min(static_cast<long long>(bitmap.width),
                                              static_cast<long long>(glyph.advance) - slot->bitmap_left);
        const long long first_row = std::max(0LL, static_cast<long long>(slot->bitmap_top) - size.ascender);
        const long long end_row = std::min(static_cast<long long>(bitmap.rows),
                                           static_cast<long long>(slot->bitmap_top) - size.descender);
        if (end_column <= first_column || end_row <= first_row)
            return;
        glyph.left = static_cast<std::int16_t>(slot->bitmap_left + first_column);
        glyph.top = static_cast<std::int16_t>(slot->bitmap_top - first_row);
        glyph.width = static_cast<std::uint16_t>(end_column - first_column);
        glyph.rows = static_cast<std::uint16_t>(end_row - first_row);
        glyph.coverage_offset = static_cast<std::uint32_t>(store.size());
        store.resize(store.size() + static_cast<std::size_t>(glyph.width) * glyph.rows);
        std::uint8_t* opacity = store.data() + glyph.coverage_offset;
        for (long long row = first_row; row < end_row; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (long long column = first_column; column < end_column; ++column, ++opacity) {
                if (gray)
                    *opacity = OpacityOfLevel(CoverageLevel(source[column]));
                else
                    *opacity = (source[column >> 3] & (0x80U >> (column & 7))) != 0 ? 255 : 0;
            }
        }
    }
};

GlyphCache::GlyphCache(const std::string& font_file)
    : face_(std::make_unique<Face>()), near_sizes_(NearSizes, nullptr)
{
    face_->font_file = font_file;
    if (FT_Init_FreeType(&face_->library) != 0) {
        face_->library = nullptr;
        throw std::runtime_error("cannot start FreeType to load the font \"" + font_file + "\"");
    }
    const FT_Error error = FT_New_Face(face_->library, font_file.c_str(), 0, &face_->face);
    if (error != 0) {
        face_->face = nullptr;
        throw std::runtime_error("cannot load the font file \"" + font_file + "\" (FreeType error " +
                                 std::to_string(error) + ")");
    }
    if (FT_Select_Charmap(face_->face, FT_ENCODING_UNICODE) != 0)
        throw std::runtime_error("the font file \"" + font_file + "\" has no Unicode character map");
}

GlyphCache::~GlyphCache() = default;

SizeCache& GlyphCache::Insert(std::unique_ptr<SizeCache> size)
{
    SizeCache& inserted = *size;
    if (inserted.size_26_6 > 0 && inserted.size_26_6 < NearSizes)
        near_sizes_[static_cast<std::size_t>(inserted.size_26_6)] = &inserted;
    sizes_[inserted.size_26_6] = std::move(size);
    return inserted;
}

bool GlyphCache::Has(int size_26_6) const { return sizes_.count(size_26_6) != 0; }

SizeCache& GlyphCache::Size(int size_26_6)
{
    if (size_26_6 > 0 && size_26_6 < NearSizes) {
        if (SizeCache* near = near_sizes_[static_cast<std::size_t>(size_26_6)])
            return *near;
    } else if (const auto found = sizes_.find(size_26_6); found != sizes_.end()) {
        return *found->second;
    }
    auto size = std::make_unique<SizeCache>();
    size->size_26_6 = size_26_6;
    if (face_->SetSize(size_26_6)) {
        size->ascender = static_cast<int>(RoundPixels(face_->face->size->metrics.ascender));
        size->descender = static_cast<int>(RoundPixels(face_->face->size->metrics.descender));
    }
    return Insert(std::move(size));
}

const Glyph& GlyphCache::Render(SizeCache& size, std::uint8_t byte)
{
    Glyph& glyph = size.glyphs[byte];
    if (size.size_26_6 <= LargestBatchedSize26_6 && !size.batch_rendered && byte >= FirstBatchedByte &&
        byte < FirstBatchedByte + BatchedBytes) {
        RenderBatch(size);
    } else {
        glyph.ready = true;
        rendered_beyond_file_ = true;
        if (face_->SetSize(size.size_26_6))
            face_->Render(size, glyph, byte, size.coverage);
    }
    return glyph;
}

// Switching FreeType's size costs several times as much as rendering a glyph, and the rain
// cycles through many sizes, so the common bytes of a small size are rendered at once.
void GlyphCache::RenderBatch(SizeCache& size)
{
    size.batch_rendered = true;
    rendered_beyond_file_ = true;
    for (int byte = FirstBatchedByte; byte < FirstBatchedByte + BatchedBytes; ++byte)
        size.glyphs[byte].ready = true;
    if (!face_->SetSize(size.size_26_6))
        return;
    staging_.assign(size.coverage.begin(), size.coverage.end());
    for (int byte = FirstBatchedByte; byte < FirstBatchedByte + BatchedBytes; ++byte)
        face_->Render(size, size.glyphs[byte], static_cast<std::uint8_t>(byte), staging_);
    size.coverage.assign(staging_.begin(), staging_.end());
}

void GlyphCache::NoteDrawn(SizeCache& size, Density density)
{
    // The rain changes size at nearly every stamp; a size already noted at the density is the rule.
    const auto has = [density](const std::vector<Density>& densities) {
        return std::find(densities.begin(), densities.end(), density) != densities.end();
    };
    if (has(size.densities) && has(drawn_densities_))
        return;
    AddDensity(size.densities, density);
    AddDensity(drawn_densities_, density);
}

std::optional<GlyphSource> GlyphCache::Source() const
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(face_->font_file, error);
    if (error)
        return std::nullopt;
    const auto changed = std::filesystem::last_write_time(face_->font_file, error);
    if (error)
        return std::nullopt;
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(face_->library, &major, &minor, &patch);
    return GlyphSource{face_->font_file, static_cast<std::uint64_t>(bytes),
                       static_cast<std::int64_t>(changed.time_since_epoch().count()),
                       static_cast<std::uint32_t>((major << 16) | (minor << 8) | patch)};
}

bool GlyphCache::Load(const std::string& file)
{
    std::optional<GlyphFileContent> content = ReadGlyphFile(file);
    return content && Take(std::move(*content));
}

bool GlyphCache::Take(GlyphFileContent&& content)
{
    if (Source() != content.source)
        return false;
    // Glyphs rendered before the file came, at sizes it lacks, are still to be written.
    bool rendered_beyond_file = false;
    for (const auto& [key, size] : sizes_)
        rendered_beyond_file = rendered_beyond_file || (HasGlyphs(*size) && content.sizes.count(key) == 0);
    Outline outline;
    // Sizes with glyphs keep them; the file adds sizes, or fills those with none yet. A size in use
    // stays where it is, as canvases hold on to it. Once something has been drawn, the sizes of
    // other densities are left out: the file is taken after the first frame, when every screen has
    // been drawn on, and they would be dropped from the file when it is written.
    for (auto& [key, size] : content.sizes) {
        outline[key] = size->densities;
        if (!drawn_densities_.empty() && !Shares(size->densities, drawn_densities_))
            continue;
        const auto in_use = sizes_.find(key);
        if (in_use == sizes_.end()) {
            Insert(std::move(size));
            continue;
        }
        SizeCache& kept = *in_use->second;
        for (const Density density : kept.densities)
            AddDensity(size->densities, density);
        if (HasGlyphs(kept))
            kept.densities = std::move(size->densities);
        else
            kept = std::move(*size);
    }
    rendered_beyond_file_ = rendered_beyond_file;
    file_outline_ = std::move(outline);
    return true;
}

std::vector<const SizeCache*> GlyphCache::SizesToKeep() const
{
    std::vector<const SizeCache*> kept;
    for (const auto& [key, size] : sizes_) {
        if (Shares(size->densities, drawn_densities_))
            kept.push_back(size.get());
    }
    return kept;
}

bool GlyphCache::Save(const std::string& file)
{
    const std::optional<GlyphSource> source = Source();
    if (!source)
        return false;
    const std::vector<const SizeCache*> kept = SizesToKeep();
    Outline outline;
    for (const SizeCache* size : kept)
        outline[size->size_26_6] = size->densities;
    if ((!rendered_beyond_file_ && outline == file_outline_) ||
        !WriteGlyphFile(file, GlyphFileBytes(*source, kept)))
        return false;
    rendered_beyond_file_ = false;
    file_outline_ = std::move(outline);
    return true;
}

} // namespace sorvane

// The canvas's glyphs: the font's FreeType face, its sizes, and each size's glyphs rendered once and
// kept in the form they are drawn in. Several canvases may share one cache (the screens of a wall):
// sizes are keyed by the pixels they come to, so two screens at the same scale share their glyphs.
// What was rendered is kept from one run to the next in a file (GlyphFile.h), which holds only the
// sizes of the scales the last run drew at, so that it stays near the size of one scale's glyphs.
// Internal to the canvas. Dependencies: FreeType.
#pragma once

#include "common/Density.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane {

// A rendered glyph, cut to its character cell: from the pen to the advance across, and from the
// ascender to the descender down. Its coverage is one byte a pixel (the opacity the text colour is
// blended with), in row order without padding, at coverage_offset in its size's coverage.
struct Glyph {
    std::uint32_t coverage_offset = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t advance = 0;
    std::uint16_t width = 0;
    std::uint16_t rows = 0;
    bool ready = false;
};

struct SizeCache {
    int size_26_6 = 0;
    int ascender = 0;
    int descender = 0;
    std::vector<std::uint8_t> coverage;
    std::array<Glyph, 256> glyphs{};
    bool batch_rendered = false;
    // The displays' densities this size was drawn for, here or in the runs the file kept it from.
    std::vector<Density> densities;
};

// Font sizes in 64ths of a point at 96 dpi, the display's scale multiplied in, each with its glyphs.
using SizeTable = std::unordered_map<int, std::unique_ptr<SizeCache>>;

// Coverage comes in 16 levels, plenty for small gray text; the file keeps a level in 4 bits. A
// level is drawn as its opacity out of 255.
constexpr unsigned CoverageLevel(unsigned opacity) { return (opacity * 15U + 127U) / 255U; }
constexpr std::uint8_t OpacityOfLevel(unsigned level) { return static_cast<std::uint8_t>(level * 17U); }

// What the glyphs were made from: a file made from another font file, another version of it or
// another FreeType is not used.
struct GlyphSource {
    std::string font_file;
    std::uint64_t font_bytes = 0;
    std::int64_t font_changed = 0; // the file's modification time, in its clock's own ticks
    std::uint32_t freetype_version = 0;

    bool operator==(const GlyphSource&) const = default;
};

struct GlyphFileContent;

class GlyphCache {
  public:
    // Loads the font file with FreeType; throws std::runtime_error when it cannot.
    explicit GlyphCache(const std::string& font_file);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // A size with its metrics, made on first use; it stays at its address for the cache's life, so
    // that a canvas may hold on to the size in force.
    SizeCache& Size(int size_26_6);
    // Whether the cache holds the size, made or taken from a file.
    bool Has(int size_26_6) const;
    // A glyph of the size, rendered on first use: with the common bytes of a small size at once.
    const Glyph& GlyphOf(SizeCache& size, std::uint8_t byte)
    {
        const Glyph& glyph = size.glyphs[byte];
        return glyph.ready ? glyph : Render(size, byte);
    }
    // That the size is drawn for a display of this density: the file keeps the sizes of the
    // densities drawn at since the cache was made.
    void NoteDrawn(SizeCache& size, Density density);

    // Load adds the glyphs of a file that Save wrote for the same font file and FreeType (once
    // something has been drawn, only the sizes of the densities drawn at); it returns false and
    // adds nothing where the file is missing, made from something else or damaged. Take
    // is Load for a file read beforehand (ReadGlyphFile in GlyphFile.h). Save writes the sizes of
    // the densities drawn at (with their glyphs, whether rendered or taken from the file), creating
    // the file's folder, when that differs from what the file holds: glyphs it lacks were rendered,
    // or it holds sizes of densities no longer drawn at. It returns whether it wrote. A text drawn
    // looks the same either way.
    bool Load(const std::string& file);
    bool Take(GlyphFileContent&& content);
    bool Save(const std::string& file);

  private:
    struct Face;
    // The sizes that Save would write, and the densities of each: the file's outline.
    using Outline = std::map<int, std::vector<Density>>;

    SizeCache& Insert(std::unique_ptr<SizeCache> size);
    const Glyph& Render(SizeCache& size, std::uint8_t byte);
    void RenderBatch(SizeCache& size);
    std::vector<const SizeCache*> SizesToKeep() const;
    std::optional<GlyphSource> Source() const;

    std::unique_ptr<Face> face_;
    SizeTable sizes_;
    // The rain's sizes are a few hundred neighbours, looked up at every stamp: an array indexed by
    // size holds those, the table above every size.
    std::vector<SizeCache*> near_sizes_;
    std::vector<Density> drawn_densities_;
    // Whether glyphs were rendered that the glyph file read or written last, if any, lacks.
    bool rendered_beyond_file_ = false;
    Outline file_outline_;
    std::vector<std::uint8_t> staging_;
};

} // namespace sorvane

// The canvas's rendered glyphs, and the file that keeps them from one run to the next. Hinting
// and rendering every glyph of the rain's two hundred-odd sizes is most of what the saver does in
// its first seconds; read back from a file, the same glyphs cost a few milliseconds.
// Internal to the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane {

// A rendered glyph, cut to its character cell: from the pen to the advance across, and from the
// ascender to the descender down. Its coverage is 4 bits a pixel (16 levels, plenty for small gray
// text and half the memory), two pixels a byte in row order without row padding, at
// coverage_offset in its size's block.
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
};

// Font sizes in 64ths of a point at 96 dpi, the display's scale multiplied in, each with its glyphs.
using SizeTable = std::unordered_map<int, std::unique_ptr<SizeCache>>;

// What the glyphs were made from: a file made from another font file, another version of it or
// another FreeType is not used.
struct GlyphSource {
    std::string font_file;
    std::uint64_t font_bytes = 0;
    std::int64_t font_changed = 0; // the file's modification time, in its clock's own ticks
    std::uint32_t freetype_version = 0;

    bool operator==(const GlyphSource&) const = default;
};

// What a glyph file holds.
struct GlyphFileContent {
    GlyphSource source;
    SizeTable sizes;
};

// The file's bytes for the sizes.
std::string GlyphFileBytes(const GlyphSource& source, const SizeTable& sizes);

// What a file's bytes hold, or nothing where they are not such a file or are damaged anywhere (a
// glyph reaching past its size's coverage, a size twice, bytes cut short or left over).
std::optional<GlyphFileContent> ReadGlyphFileBytes(std::string_view bytes);

// The same for a file; nothing where it cannot be read. Safe to call from any thread.
std::optional<GlyphFileContent> ReadGlyphFile(const std::string& file);

// Writes the bytes to the file, creating its folder; false where that fails. The new file is
// written aside and renamed into place, so that a reader (another saver, on another monitor) sees
// the old file or the new one whole, never half of one.
bool WriteGlyphFile(const std::string& file, const std::string& bytes);

} // namespace sorvane

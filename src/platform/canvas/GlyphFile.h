// The file that keeps the canvas's rendered glyphs from one run to the next. Hinting and rendering
// every glyph of the rain's two hundred-odd sizes is most of what the saver does in its first
// seconds; read back from a file, the same glyphs cost a few milliseconds. Each size is kept with the
// densities it was drawn for, so that a later run can leave out those of scales no longer in use.
// Internal to the canvas.
#pragma once

#include "platform/canvas/GlyphCache.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// What a glyph file holds.
struct GlyphFileContent {
    GlyphSource source;
    SizeTable sizes;
};

// The file's bytes for the sizes, in order of size.
std::string GlyphFileBytes(const GlyphSource& source, std::vector<const SizeCache*> sizes);

// What a file's bytes hold, or nothing where they are not such a file or are damaged anywhere (a
// glyph reaching past its size's coverage, a size twice, a density that is none, bytes cut short or
// left over).
std::optional<GlyphFileContent> ReadGlyphFileBytes(std::string_view bytes);

// The same for a file; nothing where it cannot be read. Safe to call from any thread.
std::optional<GlyphFileContent> ReadGlyphFile(const std::string& file);

// Writes the bytes to the file, creating its folder; false where that fails. The new file is
// written aside and renamed into place, so that a reader (another saver, on another monitor) sees
// the old file or the new one whole, never half of one.
bool WriteGlyphFile(const std::string& file, const std::string& bytes);

} // namespace sorvane

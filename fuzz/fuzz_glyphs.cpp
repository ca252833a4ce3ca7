// Fuzz target: the reader of kept glyph files takes any bytes without failing; what it accepts has
// every glyph inside its size's coverage and at least one density for each size, and is written and
// read back the same.
#include "platform/canvas/GlyphFile.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<sorvane::GlyphFileContent> content =
        sorvane::ReadGlyphFileBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!content)
        return 0;
    std::vector<const sorvane::SizeCache*> sizes;
    for (const auto& [key, kept] : content->sizes) {
        if (key != kept->size_26_6 || kept->densities.empty())
            std::abort();
        for (const sorvane::Density density : kept->densities) {
            if (!std::isfinite(density.Scale()) || density.Scale() <= 0.0)
                std::abort();
        }
        for (const sorvane::Glyph& glyph : kept->glyphs) {
            const std::size_t pixels = std::size_t{glyph.width} * glyph.rows;
            if (pixels != 0 && std::size_t{glyph.coverage_offset} + pixels > kept->coverage.size())
                std::abort();
        }
        sizes.push_back(kept.get());
    }
    const std::string again = sorvane::GlyphFileBytes(content->source, sizes);
    const std::optional<sorvane::GlyphFileContent> reread = sorvane::ReadGlyphFileBytes(again);
    if (!reread || !(reread->source == content->source) || reread->sizes.size() != content->sizes.size())
        std::abort();
    for (const auto& [key, kept] : content->sizes) {
        const auto found = reread->sizes.find(key);
        if (found == reread->sizes.end() || found->second->densities != kept->densities ||
            found->second->coverage.size() > kept->coverage.size())
            std::abort();
    }
    return 0;
}

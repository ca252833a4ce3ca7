// The kept glyphs' file: its bytes written and read, every field checked, and the file written whole.
#include "platform/canvas/GlyphFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include <unistd.h>

namespace sorvane {

namespace {

constexpr char Magic[8] = {'S', 'O', 'R', 'V', 'G', 'L', 'Y', 'F'};
// Raised whenever what is kept, or how a glyph is rendered and cut to its cell, changes. The
// number is written in this machine's byte order, so a file from another order fails here too.
// 2: each size with the densities it was drawn for. 3: DEL and the bytes the code page leaves
// undefined drawn as a space, not as the missing-glyph box.
constexpr std::uint32_t FormatVersion = 3;
// Bounds far above what the rain keeps (about 260 sizes of a few kilobytes each at one scale),
// so that a damaged count cannot make the reader reserve much.
constexpr std::uint32_t MostSizes = 8192;
constexpr std::uint8_t MostDensities = 16;
constexpr std::uint32_t MostCoverageBytes = 1U << 24;
// Larger than the rain's file could grow at several scales; anything bigger is not ours.
constexpr std::uintmax_t LargestGlyphFile = 64U << 20;
// Sizes as the canvas makes them: up to 1000 points at 4 times the standard density, in 64ths.
constexpr int LargestSize26_6 = 1000 * 64 * 4;

class Writer {
  public:
    template <typename T> void Put(T value)
    {
        static_assert(std::is_integral_v<T>);
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    void PutBytes(const void* data, std::size_t count)
    {
        bytes.append(static_cast<const char*>(data), count);
    }

    std::string bytes;
};

class Reader {
  public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    template <typename T> bool Get(T& value)
    {
        static_assert(std::is_integral_v<T>);
        if (rest_.size() < sizeof(T))
            return false;
        std::memcpy(&value, rest_.data(), sizeof(T));
        rest_.remove_prefix(sizeof(T));
        return true;
    }
    bool GetBytes(std::size_t count, std::string_view& out)
    {
        if (rest_.size() < count)
            return false;
        out = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    bool AtEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

void PutSource(Writer& out, const GlyphSource& source)
{
    out.Put(source.freetype_version);
    out.Put(source.font_bytes);
    out.Put(source.font_changed);
    out.Put(static_cast<std::uint32_t>(source.font_file.size()));
    out.PutBytes(source.font_file.data(), source.font_file.size());
}

std::optional<GlyphSource> GetSource(Reader& in)
{
    GlyphSource source;
    std::uint32_t name_length = 0;
    std::string_view name;
    if (!in.Get(source.freetype_version) || !in.Get(source.font_bytes) || !in.Get(source.font_changed) ||
        !in.Get(name_length) || !in.GetBytes(name_length, name))
        return std::nullopt;
    source.font_file.assign(name);
    return source;
}

bool GetGlyph(Reader& in, std::size_t coverage_bytes, Glyph& glyph)
{
    std::uint8_t ready = 0;
    if (!in.Get(glyph.coverage_offset) || !in.Get(glyph.left) || !in.Get(glyph.top) ||
        !in.Get(glyph.advance) || !in.Get(glyph.width) || !in.Get(glyph.rows) || !in.Get(ready) || ready > 1)
        return false;
    glyph.ready = ready == 1;
    // A glyph with no pixels draws nothing, whatever its offset; one with pixels must lie inside
    // the coverage, two pixels a byte.
    const std::size_t pixels = static_cast<std::size_t>(glyph.width) * glyph.rows;
    return pixels == 0 || (glyph.ready && glyph.coverage_offset <= coverage_bytes &&
                           (pixels + 1) / 2 <= coverage_bytes - glyph.coverage_offset);
}

std::size_t PixelsOf(const Glyph& glyph) { return static_cast<std::size_t>(glyph.width) * glyph.rows; }

// A glyph's coverage in the file: a level in 4 bits, two pixels a byte, the first in the low half.
void PackCoverage(const std::uint8_t* opacity, std::size_t pixels, std::string& out)
{
    for (std::size_t pixel = 0; pixel < pixels; pixel += 2) {
        const unsigned high = pixel + 1 < pixels ? CoverageLevel(opacity[pixel + 1]) : 0;
        out.push_back(static_cast<char>(CoverageLevel(opacity[pixel]) | (high << 4)));
    }
}

void UnpackCoverage(std::string_view packed, std::size_t pixels, std::vector<std::uint8_t>& out)
{
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        const auto byte = static_cast<unsigned char>(packed[pixel >> 1]);
        out.push_back(OpacityOfLevel((byte >> ((pixel & 1U) * 4U)) & 0xFU));
    }
}

void PutSize(Writer& out, const SizeCache& size)
{
    out.Put(static_cast<std::int32_t>(size.size_26_6));
    out.Put(static_cast<std::int32_t>(size.ascender));
    out.Put(static_cast<std::int32_t>(size.descender));
    out.Put(static_cast<std::uint8_t>(size.batch_rendered));
    const std::size_t densities = std::min<std::size_t>(size.densities.size(), MostDensities);
    out.Put(static_cast<std::uint8_t>(densities));
    for (std::size_t i = 0; i < densities; ++i)
        out.Put(std::bit_cast<std::uint64_t>(size.densities[i].Scale()));
    std::string packed;
    std::array<std::uint32_t, 256> offsets{};
    for (std::size_t byte = 0; byte < size.glyphs.size(); ++byte) {
        const Glyph& glyph = size.glyphs[byte];
        offsets[byte] = static_cast<std::uint32_t>(packed.size());
        if (PixelsOf(glyph) != 0)
            PackCoverage(size.coverage.data() + glyph.coverage_offset, PixelsOf(glyph), packed);
    }
    out.Put(static_cast<std::uint32_t>(packed.size()));
    out.PutBytes(packed.data(), packed.size());
    for (std::size_t byte = 0; byte < size.glyphs.size(); ++byte) {
        const Glyph& glyph = size.glyphs[byte];
        out.Put(offsets[byte]);
        out.Put(glyph.left);
        out.Put(glyph.top);
        out.Put(glyph.advance);
        out.Put(glyph.width);
        out.Put(glyph.rows);
        out.Put(static_cast<std::uint8_t>(glyph.ready));
    }
}

// The densities of a size, in increasing order as written, each a scale that Density takes as it
// stands.
bool GetDensities(Reader& in, std::vector<Density>& densities)
{
    std::uint8_t count = 0;
    if (!in.Get(count) || count == 0 || count > MostDensities)
        return false;
    for (std::uint8_t i = 0; i < count; ++i) {
        std::uint64_t bits = 0;
        if (!in.Get(bits))
            return false;
        const double scale = std::bit_cast<double>(bits);
        if (!std::isfinite(scale) || scale <= 0.0 ||
            (!densities.empty() && scale <= densities.back().Scale()))
            return false;
        densities.push_back(Density(scale));
    }
    return true;
}

std::unique_ptr<SizeCache> GetSize(Reader& in)
{
    auto size = std::make_unique<SizeCache>();
    std::int32_t size_26_6 = 0, ascender = 0, descender = 0;
    std::uint8_t batch_rendered = 0;
    std::uint32_t coverage_bytes = 0;
    std::string_view packed;
    if (!in.Get(size_26_6) || !in.Get(ascender) || !in.Get(descender) || !in.Get(batch_rendered) ||
        batch_rendered > 1 || !GetDensities(in, size->densities) || !in.Get(coverage_bytes) ||
        coverage_bytes > MostCoverageBytes || !in.GetBytes(coverage_bytes, packed) || size_26_6 < 1 ||
        size_26_6 > LargestSize26_6)
        return nullptr;
    size->size_26_6 = size_26_6;
    size->ascender = ascender;
    size->descender = descender;
    size->batch_rendered = batch_rendered == 1;
    // The glyphs' pixels together fit the coverage as the writer packs it, one after the other,
    // so that glyphs sharing bytes cannot make the coverage unpacked here grow beyond it.
    std::size_t packed_total = 0;
    for (Glyph& glyph : size->glyphs) {
        if (!GetGlyph(in, packed.size(), glyph))
            return nullptr;
        packed_total += (PixelsOf(glyph) + 1) / 2;
        if (packed_total > packed.size())
            return nullptr;
    }
    size->coverage.reserve(packed_total * 2);
    for (Glyph& glyph : size->glyphs) {
        const std::size_t pixels = PixelsOf(glyph);
        const std::uint32_t packed_at = glyph.coverage_offset;
        glyph.coverage_offset = static_cast<std::uint32_t>(size->coverage.size());
        if (pixels != 0)
            UnpackCoverage(packed.substr(packed_at), pixels, size->coverage);
    }
    return size;
}

} // namespace

std::string GlyphFileBytes(const GlyphSource& source, std::vector<const SizeCache*> sizes)
{
    std::sort(sizes.begin(), sizes.end(),
              [](const SizeCache* a, const SizeCache* b) { return a->size_26_6 < b->size_26_6; });
    Writer out;
    out.PutBytes(Magic, sizeof(Magic));
    out.Put(FormatVersion);
    PutSource(out, source);
    out.Put(static_cast<std::uint32_t>(sizes.size()));
    for (const SizeCache* size : sizes)
        PutSize(out, *size);
    return std::move(out.bytes);
}

std::optional<GlyphFileContent> ReadGlyphFileBytes(std::string_view bytes)
{
    Reader in(bytes);
    std::string_view magic;
    std::uint32_t version = 0;
    if (!in.GetBytes(sizeof(Magic), magic) || std::memcmp(magic.data(), Magic, sizeof(Magic)) != 0 ||
        !in.Get(version) || version != FormatVersion)
        return std::nullopt;
    std::optional<GlyphSource> source = GetSource(in);
    std::uint32_t count = 0;
    if (!source || !in.Get(count) || count > MostSizes)
        return std::nullopt;
    SizeTable sizes;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<SizeCache> size = GetSize(in);
        if (!size || sizes.count(size->size_26_6) != 0)
            return std::nullopt;
        const int key = size->size_26_6;
        sizes.emplace(key, std::move(size));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return GlyphFileContent{std::move(*source), std::move(sizes)};
}

std::optional<GlyphFileContent> ReadGlyphFile(const std::string& file)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > LargestGlyphFile)
        return std::nullopt;
    std::string bytes(size, '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return ReadGlyphFileBytes(bytes);
}

bool WriteGlyphFile(const std::string& file, const std::string& bytes)
{
    const std::filesystem::path path(file);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path aside = path.string() + ".new" + std::to_string(::getpid());
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            out.close();
            std::filesystem::remove(aside, error);
            return false;
        }
    }
    std::filesystem::rename(aside, path, error);
    if (error) {
        std::filesystem::remove(aside, error);
        return false;
    }
    return true;
}

} // namespace sorvane

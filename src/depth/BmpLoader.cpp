// The BMP loader: a 24-bit BMP's header checked, its pixels turned into gray levels.
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "platform/platform.h"

#include "common/Ending.h"
#include "common/Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace sorvane {

namespace {

[[noreturn]] void Refuse(std::string_view name, const std::string& reason)
{
    throw RunTimeError(CannotLoadImage(name, reason));
}

constexpr std::size_t HeaderSize = 54;

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// What a file's first bytes show it to be when that is not the 24-bit BMP the loader reads: a
// picture of another kind (HEIC by its file-type box), or a BMP of another bit depth (its info
// header's, or the older core header's). Empty when they show nothing of the kind.
std::string OtherKind(std::span<const std::uint8_t> header)
{
    if (StartsWith(header, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return "a PNG picture";
    if (StartsWith(header, {0xFF, 0xD8, 0xFF}))
        return "a JPEG picture";
    if (StartsWith(header, {'G', 'I', 'F', '8'}))
        return "a GIF picture";
    if (StartsWith(header, {'I', 'I', 42, 0}) || StartsWith(header, {'M', 'M', 0, 42}))
        return "a TIFF picture";
    if (header.size() >= 12 && std::equal(header.begin() + 4, header.begin() + 8, "ftyp"))
        for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (std::equal(header.begin() + 8, header.begin() + 12, brand))
                return "a HEIC picture";
    if (!StartsWith(header, {'B', 'M'}) || header.size() < 30)
        return "";
    const auto little = [&header](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | header[at + static_cast<std::size_t>(i)];
        return value;
    };
    const std::uint32_t info_size = little(14, 4);
    const std::uint32_t bits = info_size == 12 ? little(24, 2) : info_size >= 40 ? little(28, 2) : 24;
    for (std::uint32_t depth : {1, 2, 4, 8, 16, 32, 64})
        if (bits == depth)
            return (bits == 8 ? "an " : "a ") + std::to_string(bits) + "-bit BMP";
    return "";
}

// A refusal by the loader's rules, its reason telling what the file is where its first bytes show
// it to be another kind of picture: the rules decide what is refused, the bytes only what is said.
[[noreturn]] void RefuseFile(std::span<const std::uint8_t> header, std::string_view name,
                             const std::string& reason)
{
    const std::string kind = OtherKind(header);
    if (kind.empty())
        Refuse(name, reason);
    if (kind.ends_with("BMP"))
        Refuse(name,
               "it is " + kind + ", and a depth image is a 24-bit BMP (" + reason + "); " + PicturesModeHint);
    Refuse(name, "it is " + kind + ", not a 24-bit BMP depth image; " + PicturesModeHint);
}

// The map's size from the header, with every check that needs only the header and the file's
// length; Pixels is sized for the gray levels but not yet filled.
DepthMap CheckedMap(std::span<const std::uint8_t> header, std::uint64_t file_length, std::string_view name)
{
    if (file_length < HeaderSize)
        RefuseFile(header, name,
                   "the file is " + std::to_string(file_length) +
                       " bytes long, too short for the 54-byte BMP header");
    if (header[19] >= 128)
        RefuseFile(header, name,
                   "the width field is too large (high byte " + std::to_string(header[19]) + ")");
    if (header[23] >= 128)
        RefuseFile(header, name,
                   "the height field is too large (high byte " + std::to_string(header[23]) +
                       "; images stored top row first are not supported)");

    DepthMap map;
    map.Width = header[19] * 256 + header[18];
    map.Height = header[23] * 256 + header[22];
    if (map.Width == 0)
        RefuseFile(header, name, "the width is 0");
    if (map.Height == 0)
        RefuseFile(header, name, "the height is 0");

    std::uint64_t rest = file_length - HeaderSize;
    if (rest % 3 != 0)
        RefuseFile(header, name,
                   "the " + std::to_string(rest) +
                       " bytes after the header are not a whole number of 3-byte pixels");
    std::uint64_t groups = rest / 3;
    std::uint64_t needed = static_cast<std::uint64_t>(map.Width) * map.Height;
    if (groups < needed)
        RefuseFile(header, name,
                   "it holds " + std::to_string(groups) + " pixels, fewer than " + std::to_string(map.Width) +
                       " x " + std::to_string(map.Height) + " = " + std::to_string(needed));
    map.Pixels.resize(static_cast<std::size_t>(groups));
    return map;
}

// Gray levels of count 3-byte groups, stored backwards so that the first group ends up just
// before end. Loading is mostly this loop: with AVX2 the compiler does it 32 pixels at a time,
// three times the speed of the plain build, so a second copy for such processors is made where
// the tool chain can pick it at run time.
#if defined(__x86_64__) && defined(__linux__) && defined(__has_attribute)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx2", "default")))
#endif
#endif
void GrayBackwards(const std::uint8_t* __restrict groups, std::size_t count, std::uint8_t* __restrict end)
{
    std::uint8_t* last = end - 1;
    for (std::size_t k = 0; k < count; ++k)
        last[-static_cast<std::ptrdiff_t>(k)] =
            static_cast<std::uint8_t>((groups[3 * k] + groups[3 * k + 1] + groups[3 * k + 2]) / 3);
}

} // namespace

DepthMap LoadDepthMapFromMemory(std::span<const std::uint8_t> bytes, std::string_view name)
{
    DepthMap map = CheckedMap(bytes.first(std::min(bytes.size(), HeaderSize)), bytes.size(), name);
    GrayBackwards(bytes.data() + HeaderSize, map.Pixels.size(), map.Pixels.data() + map.Pixels.size());
    return map;
}

DepthMap LoadDepthMap(const std::string& path)
{
    std::filesystem::path file_path;
    try {
        file_path = PathFromUtf8(path);
    } catch (const std::exception&) {
        Refuse(path, "the name is not UTF-8");
    }
    std::ifstream file(file_path, std::ios::binary);
    if (!file)
        Refuse(path, "the file cannot be opened");
    // The size from the file system, not from seeking: a folder opens on some systems and
    // then claims any length.
    std::error_code error;
    std::uintmax_t length = std::filesystem::file_size(file_path, error);
    if (error)
        Refuse(path, "the file cannot be read (" + error.message() + ")");

    std::uint8_t header[HeaderSize] = {};
    std::size_t header_length = static_cast<std::size_t>(std::min<std::uintmax_t>(length, HeaderSize));
    if (!file.read(reinterpret_cast<char*>(header), static_cast<std::streamsize>(header_length)))
        Refuse(path, "the file cannot be read");
    DepthMap map = CheckedMap(std::span(header, header_length), length, path);

    // The pixel data in pieces that stay in the processor's cache, rather than the whole file
    // in memory at once: a large image then costs about what reading it costs.
    constexpr std::size_t PieceGroups = 64 * 1024;
    std::vector<std::uint8_t> piece(std::min(PieceGroups, map.Pixels.size()) * 3);
    std::uint8_t* end = map.Pixels.data() + map.Pixels.size();
    for (std::size_t done = 0; done < map.Pixels.size();) {
        std::size_t count = std::min(PieceGroups, map.Pixels.size() - done);
        if (!file.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(count * 3)))
            Refuse(path, "the file cannot be read");
        GrayBackwards(piece.data(), count, end - done);
        done += count;
    }
    return map;
}

} // namespace sorvane

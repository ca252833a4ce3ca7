// The bounded header reader: every offset is checked against the bytes before it is read.
#include "common/PictureHeader.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace sorvane {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool StartsWith(Bytes bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

std::optional<std::uint32_t> BigEndian(Bytes bytes, std::uint64_t at, int count)
{
    if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(count))
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + static_cast<std::uint64_t>(i)];
    return value;
}

std::optional<std::uint32_t> LittleEndian(Bytes bytes, std::uint64_t at, int count)
{
    if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(count))
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::uint64_t>(i)];
    return value;
}

bool IsFrameHeader(std::uint8_t marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }

struct Walk {
    std::vector<JpegSegment> segments;
    std::size_t stop = 0; // where the walk stopped: at a scan's marker, at EOI, or where bytes fail
    bool at_scan = false; // stopped at SOS
    bool at_end = false;  // stopped at EOI (stop is just after it)
};

// Segments from at (a marker's 0xFF) until a scan, the end of the image, or bytes that fail.
Walk WalkSegments(Bytes bytes, std::size_t at, std::size_t limit)
{
    Walk walk;
    while (walk.segments.size() < limit) {
        walk.stop = at;
        if (at + 1 >= bytes.size() || bytes[at] != 0xFF)
            return walk;
        std::size_t marker_at = at;
        while (marker_at + 1 < bytes.size() && bytes[marker_at + 1] == 0xFF)
            ++marker_at; // fill bytes
        if (marker_at + 1 >= bytes.size())
            return walk;
        const std::uint8_t marker = bytes[marker_at + 1];
        if (marker == 0xD9) {
            walk.stop = marker_at + 2;
            walk.at_end = true;
            return walk;
        }
        if (IsStandalone(marker)) {
            at = marker_at + 2;
            continue;
        }
        if (marker == 0xDA) {
            walk.stop = marker_at;
            walk.at_scan = true;
            return walk;
        }
        const auto length = BigEndian(bytes, marker_at + 2, 2);
        if (!length || *length < 2 || marker_at + 2 + *length > bytes.size())
            return walk;
        walk.segments.push_back({marker, marker_at, bytes.subspan(marker_at + 4, *length - 2)});
        at = marker_at + 2 + *length;
    }
    return walk;
}

std::optional<HeaderSize> JpegSize(Bytes bytes)
{
    for (const JpegSegment& segment : JpegHeaderSegments(bytes)) {
        if (!IsFrameHeader(segment.marker))
            continue;
        const auto height = BigEndian(segment.payload, 1, 2), width = BigEndian(segment.payload, 3, 2);
        if (!height || !width || *height == 0) // a height of 0 is given later (DNL): not in the header
            return std::nullopt;
        return HeaderSize{*width, *height};
    }
    return std::nullopt;
}

std::optional<HeaderSize> GifSize(Bytes bytes)
{
    const auto width = LittleEndian(bytes, 6, 2), height = LittleEndian(bytes, 8, 2);
    if (!width || !height)
        return std::nullopt;
    HeaderSize size{*width, *height};
    std::uint64_t at = 13;
    if (bytes[10] & 0x80)
        at += 3ull << ((bytes[10] & 7) + 1);
    // Extensions, each a run of sub-blocks, up to the first image's descriptor.
    while (at < bytes.size()) {
        if (bytes[at] == 0x2C) {
            const auto image_width = LittleEndian(bytes, at + 5, 2),
                       image_height = LittleEndian(bytes, at + 7, 2);
            if (image_width && image_height) {
                size.width = std::max<std::int64_t>(size.width, *image_width);
                size.height = std::max<std::int64_t>(size.height, *image_height);
            }
            break;
        }
        if (bytes[at] != 0x21)
            break;
        at += 2;
        while (at < bytes.size() && bytes[at] != 0)
            at += 1u + bytes[at];
        ++at;
    }
    return size;
}

std::optional<HeaderSize> BmpSize(Bytes bytes)
{
    const auto info = LittleEndian(bytes, 14, 4);
    if (!info)
        return std::nullopt;
    if (*info == 12) {
        const auto width = LittleEndian(bytes, 18, 2), height = LittleEndian(bytes, 20, 2);
        if (!width || !height)
            return std::nullopt;
        return HeaderSize{*width, *height};
    }
    const auto width = LittleEndian(bytes, 18, 4), height = LittleEndian(bytes, 22, 4);
    if (!width || !height)
        return std::nullopt;
    // Signed: a height below 0 is a picture stored top row first.
    auto magnitude = [](std::uint32_t value) {
        const std::int64_t signed_value = value >= 0x80000000u ? std::int64_t(value) - 0x100000000ll : value;
        return signed_value < 0 ? -signed_value : signed_value;
    };
    return HeaderSize{magnitude(*width), magnitude(*height)};
}

std::optional<HeaderSize> TiffSize(Bytes bytes)
{
    const auto tiff = TiffView::Of(bytes);
    if (!tiff)
        return std::nullopt;
    const auto width = tiff->Find(tiff->FirstDirectory(), 256),
               height = tiff->Find(tiff->FirstDirectory(), 257);
    if (!width || !height)
        return std::nullopt;
    const auto w = tiff->Number(*width), h = tiff->Number(*height);
    if (!w || !h)
        return std::nullopt;
    return HeaderSize{*w, *h};
}

std::optional<HeaderSize> PnmSize(Bytes bytes)
{
    std::size_t at = 2;
    std::int64_t numbers[2] = {};
    for (std::int64_t& number : numbers) {
        for (;;) { // white space and comments
            if (at >= bytes.size())
                return std::nullopt;
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n') {
                ++at;
            } else {
                break;
            }
        }
        int digits = 0;
        for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at, ++digits) {
            if (digits == 10)
                return std::nullopt;
            number = number * 10 + (bytes[at] - '0');
        }
        if (digits == 0)
            return std::nullopt;
    }
    return HeaderSize{numbers[0], numbers[1]};
}

} // namespace

std::optional<TiffView> TiffView::Of(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    if (StartsWith(bytes, std::string_view("II*\0", 4)))
        return TiffView(bytes, true);
    if (StartsWith(bytes, std::string_view("MM\0*", 4)))
        return TiffView(bytes, false);
    return std::nullopt;
}

std::optional<std::uint32_t> TiffView::U16(std::uint64_t at) const
{
    return little_ ? LittleEndian(bytes_, at, 2) : BigEndian(bytes_, at, 2);
}

std::optional<std::uint32_t> TiffView::U32(std::uint64_t at) const
{
    return little_ ? LittleEndian(bytes_, at, 4) : BigEndian(bytes_, at, 4);
}

std::optional<TiffView::Entry> TiffView::Find(std::uint64_t directory, std::uint32_t tag) const
{
    const auto count = U16(directory);
    if (!count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = directory + 2 + 12ull * i;
        const auto entry_tag = U16(entry), type = U16(entry + 2), values = U32(entry + 4);
        if (!entry_tag || !type || !values)
            return std::nullopt;
        if (*entry_tag != tag)
            continue;
        static constexpr int TypeBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        const std::uint64_t size = (*type < 13 ? TypeBytes[*type] : 1) * std::uint64_t(*values);
        Entry found{tag, *type, *values, entry + 8};
        if (size > 4) {
            const auto offset = U32(entry + 8);
            if (!offset)
                return std::nullopt;
            found.value_at = *offset;
        }
        if (found.value_at > bytes_.size() || bytes_.size() - found.value_at < size)
            return std::nullopt;
        return found;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> TiffView::Number(const Entry& entry) const
{
    if (entry.count < 1)
        return std::nullopt;
    if (entry.type == 3)
        return U16(entry.value_at);
    if (entry.type == 4)
        return U32(entry.value_at);
    return std::nullopt;
}

std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return {};
    return WalkSegments(bytes, 2, limit).segments;
}

std::optional<std::size_t> JpegLength(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    // A progressive JPEG has many scans, each followed by more segments.
    for (int scans = 0; scans < 4096; ++scans) {
        Walk walk = WalkSegments(bytes, at, 65536);
        if (walk.at_end)
            return walk.stop;
        if (!walk.at_scan)
            return std::nullopt;
        const auto length = BigEndian(bytes, walk.stop + 2, 2);
        if (!length)
            return std::nullopt;
        at = walk.stop + 2 + *length;
        // The entropy-coded data: a 0xFF in it is followed by 0 (a stuffed byte) or a restart marker.
        for (;; ++at) {
            if (at + 1 >= bytes.size())
                return std::nullopt;
            if (bytes[at] != 0xFF)
                continue;
            const std::uint8_t next = bytes[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF)
                continue;
            break;
        }
    }
    return std::nullopt;
}

std::optional<HeaderSize> ReadHeaderSize(std::span<const std::uint8_t> bytes)
{
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        if (bytes.size() < 24 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
            return std::nullopt;
        return HeaderSize{*BigEndian(bytes, 16, 4), *BigEndian(bytes, 20, 4)};
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return JpegSize(bytes);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return bytes.size() >= 13 ? GifSize(bytes) : std::nullopt;
    if (StartsWith(bytes, "BM"))
        return BmpSize(bytes);
    if (TiffView::Of(bytes))
        return TiffSize(bytes);
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return PnmSize(bytes);
    return std::nullopt;
}

std::string HeaderRefusal(std::span<const std::uint8_t> bytes)
{
    const auto size = ReadHeaderSize(bytes);
    // Divided rather than multiplied: two 32-bit sides multiply past 64 bits.
    if (size && size->width > 0 && size->height > LargestPicturePixels / size->width)
        return TooLargeReason(size->width, size->height);
    return {};
}

int ReadOrientationTag(std::span<const std::uint8_t> bytes)
{
    std::optional<TiffView> tiff = TiffView::Of(bytes);
    if (!tiff) {
        for (const JpegSegment& segment : JpegHeaderSegments(bytes)) {
            if (segment.marker == 0xE1 && StartsWith(segment.payload, std::string_view("Exif\0\0", 6))) {
                tiff = TiffView::Of(segment.payload.subspan(6));
                break;
            }
        }
    }
    if (!tiff)
        return 1;
    const auto entry = tiff->Find(tiff->FirstDirectory(), 274);
    const auto tag = entry ? tiff->Number(*entry) : std::nullopt;
    return tag && *tag >= 1 && *tag <= 8 ? static_cast<int>(*tag) : 1;
}

bool IsHeif(std::span<const std::uint8_t> bytes)
{
    const auto box = BigEndian(bytes, 0, 4);
    if (!box || *box < 16 || *box > bytes.size() || *box > 4096 || std::memcmp(&bytes[4], "ftyp", 4) != 0)
        return false;
    for (std::uint32_t at = 8; at + 4 <= *box; at += 4) {
        if (at == 12)
            continue; // the minor version
        const std::string_view brand(reinterpret_cast<const char*>(&bytes[at]), 4);
        for (const char* heif :
             {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"})
            if (brand == heif)
                return true;
    }
    return false;
}

} // namespace sorvane

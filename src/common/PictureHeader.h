// What a picture file says of itself before any decoder sees it, read by a small bounded reader
// of our own: the size in its header (PNG, JPEG, GIF, BMP, TIFF, PNM), its orientation tag (EXIF
// in a JPEG, the TIFF tag), whether it is a HEIF file, and the pieces the depth readers walk (a
// JPEG's segments, a TIFF directory). Every read is checked against the bytes there are: a header
// that is cut short or lies gives no answer rather than a read past the end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvane {

struct HeaderSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The size that bytes (a whole file or its first part) give in their header: PNG's IHDR, a JPEG's
// frame header, GIF's screen and first image (the larger of each), BMP's info header, a TIFF's
// first directory, PNM's text header. nullopt for another kind, or a header cut short or without
// a size.
std::optional<HeaderSize> ReadHeaderSize(std::span<const std::uint8_t> bytes);

// TooLargeReason of the header's size when it is over LargestPicturePixels; empty otherwise.
std::string HeaderRefusal(std::span<const std::uint8_t> bytes);

// The orientation tag (1 to 8) in a JPEG's EXIF or a TIFF's first directory; 1 where there is none
// or it is out of range.
int ReadOrientationTag(std::span<const std::uint8_t> bytes);

// Whether bytes open as an ISO base media file of a HEIF brand (HEIC and its kin).
bool IsHeif(std::span<const std::uint8_t> bytes);

// One marker segment of a JPEG: its marker (the byte after 0xFF), where it starts in the file (at
// the 0xFF) and its payload (after the two length bytes).
struct JpegSegment {
    std::uint8_t marker = 0;
    std::size_t offset = 0;
    std::span<const std::uint8_t> payload;
};

// The segments of a JPEG from its start up to its first scan (SOS, not included), in order; empty
// when bytes are no JPEG. A segment cut short ends the list before it; so does the limit.
std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> bytes, std::size_t limit = 65536);

// Where a JPEG that starts at bytes' first byte ends: just after its end-of-image marker, found by
// walking its segments and scans. nullopt when it does not end within bytes.
std::optional<std::size_t> JpegLength(std::span<const std::uint8_t> bytes);

// A TIFF structure (a file, EXIF, the MPF index) seen from its byte-order mark: reads that fall
// outside give nullopt.
class TiffView {
  public:
    // nullopt unless bytes open with "II*\0" or "MM\0*".
    static std::optional<TiffView> Of(std::span<const std::uint8_t> bytes);

    std::optional<std::uint32_t> U16(std::uint64_t at) const;
    std::optional<std::uint32_t> U32(std::uint64_t at) const;
    std::uint32_t FirstDirectory() const { return *U32(4); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    struct Entry {
        std::uint32_t tag = 0;
        std::uint32_t type = 0;
        std::uint32_t count = 0;
        std::uint64_t value_at = 0; // where the value is: in the entry, or where its offset points
    };
    // The entry of tag in the directory at offset; nullopt when there is none or it is cut short.
    std::optional<Entry> Find(std::uint64_t directory, std::uint32_t tag) const;
    // A SHORT or LONG entry's first value.
    std::optional<std::uint32_t> Number(const Entry& entry) const;

  private:
    TiffView(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}
    std::span<const std::uint8_t> bytes_;
    bool little_;
};

} // namespace sorvane

// Photos that carry a depth map, made by the tests from the published layouts: a JPEG with GDepth
// in its XMP (standard, or ExtendedXMP split into chunks in any order), a Dynamic Depth JPEG with
// items appended after it, an Apple-style JPEG whose MPF index lists a gain map and a disparity or
// depth image. The pictures and maps in them are encoded elsewhere (gdk-pixbuf's savers on Linux,
// ImageMagick for the Windows checks); only the containers are written here. The picture is dark
// where the subject is (near) and light behind it, so that its gray level is the depth inside out.
#pragma once

#include "ByteFields.h"
#include "platform/platform.h"

#include <algorithm>

#include <string>
#include <vector>

namespace sorvane::testing {

// The upright picture and its depth: the top-left quarter is the subject, near; the rest far.
inline bool InSubject(int x, int y, int width, int height) { return x < width / 2 && y < height / 2; }

inline RgbaPicture Filled(int width, int height, std::uint8_t inside, std::uint8_t outside)
{
    RgbaPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = InSubject(x, y, width, height) ? inside : outside;
            p[3] = 255;
        }
    }
    return picture;
}

// A dark subject before a light wall.
inline RgbaPicture DarkSubject(int width = 64, int height = 48) { return Filled(width, height, 30, 220); }

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes Segment(std::uint8_t marker, const Bytes& payload)
{
    Bytes segment(payload.size() + 4);
    segment[0] = 0xFF;
    segment[1] = marker;
    PutBigEndian(segment, 2, std::uint32_t(payload.size() + 2), 2);
    std::copy(payload.begin(), payload.end(), segment.begin() + 4);
    return segment;
}

// The JPEG with segments put in right after its start marker, in the order given.
inline Bytes WithSegments(const Bytes& jpeg, const std::vector<Bytes>& segments)
{
    std::size_t size = jpeg.size();
    for (const Bytes& segment : segments)
        size += segment.size();
    // Sized first and filled in place (GCC 12 sees bounds that are not there in inserts here).
    Bytes out(size);
    auto at = std::copy_n(jpeg.begin(), 2, out.begin());
    for (const Bytes& segment : segments)
        at = std::copy(segment.begin(), segment.end(), at);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return out;
}

inline Bytes XmpSegment(const std::string& packet)
{
    return Segment(0xE1, Text(std::string("http://ns.adobe.com/xap/1.0/", 29) + packet));
}

inline std::string Base64(const Bytes& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t bits = std::uint32_t(bytes[i]) << 16 |
                                   (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                   (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[bits >> 18];
        out += alphabet[(bits >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(bits >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[bits & 63] : '=';
    }
    return out;
}

inline std::string XmpPacket(const std::string& description)
{
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           description + "\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

inline const char* GDepthNamespace = "http://ns.google.com/photos/1.0/depthmap/";

// GDepth in the standard XMP packet, its data as an attribute.
inline Bytes GDepthJpeg(const Bytes& jpeg, const Bytes& map, const std::string& format = "RangeInverse",
                        const std::string& near_depth = "0.5", const std::string& far_depth = "4.5",
                        const std::string& data = "")
{
    const std::string packet = XmpPacket(
        "<rdf:Description rdf:about=\"\" xmlns:GDepth=\"" + std::string(GDepthNamespace) +
        "\" GDepth:Format=\"" + format + "\" GDepth:Near=\"" + near_depth + "\" GDepth:Far=\"" + far_depth +
        "\" GDepth:Mime=\"image/png\" GDepth:Data=\"" + (data.empty() ? Base64(map) : data) + "\"/>");
    return WithSegments(jpeg, {XmpSegment(packet)});
}

// GDepth whose data is in the extended packet (another prefix for the namespace, the data as an
// element), split into chunks put into the file in the order given.
inline Bytes GDepthExtendedJpeg(const Bytes& jpeg, const Bytes& map, const std::vector<int>& order,
                                const std::string& guid = "0123456789ABCDEF0123456789ABCDEF", int drop = -1)
{
    const std::string standard =
        XmpPacket("<rdf:Description rdf:about=\"\" xmlns:GDepth=\"" + std::string(GDepthNamespace) +
                  "\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" GDepth:Format=\"RangeInverse\" "
                  "GDepth:Near=\"0.5\" GDepth:Far=\"4.5\" GDepth:Mime=\"image/png\" "
                  "xmpNote:HasExtendedXMP=\"0123456789ABCDEF0123456789ABCDEF\"/>");
    const std::string extended =
        XmpPacket("<rdf:Description rdf:about=\"\" xmlns:gd=\"" + std::string(GDepthNamespace) +
                  "\">\n<gd:Data>\n" + Base64(map) + "\n</gd:Data>\n</rdf:Description>");
    const std::size_t count = order.size(), piece = (extended.size() + count - 1) / count;
    std::vector<Bytes> segments = {XmpSegment(standard)};
    for (int index : order) {
        if (index == drop)
            continue;
        const std::size_t offset = std::size_t(index) * piece;
        Bytes payload = Text(std::string("http://ns.adobe.com/xmp/extension/", 35) + guid);
        payload.resize(payload.size() + 8);
        PutBigEndian(payload, payload.size() - 8, std::uint32_t(extended.size()), 4);
        PutBigEndian(payload, payload.size() - 4, std::uint32_t(offset), 4);
        const std::string chunk = extended.substr(offset, piece);
        payload.insert(payload.end(), chunk.begin(), chunk.end());
        segments.push_back(Segment(0xE1, payload));
    }
    return WithSegments(jpeg, segments);
}

struct DynamicItem {
    std::string mime, semantic, uri;
    Bytes data;
    std::size_t padding = 0; // zero bytes written after it
    std::string length = ""; // the Item:Length written; empty: the data's true length
};

// Dynamic Depth: the directory lists the primary picture and the items, which are appended in
// that order; the depth maps (one a segmentation mask) name their items.
inline Bytes DynamicDepthJpeg(const Bytes& jpeg, const std::vector<DynamicItem>& items,
                              const std::string& depth_maps)
{
    std::string directory = "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"image/jpeg\" "
                            "Item:Semantic=\"Primary\" Item:Length=\"0\" Item:Padding=\"0\"/></rdf:li>\n";
    for (const DynamicItem& item : items)
        directory += "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"" + item.mime +
                     "\" Item:Semantic=\"" + item.semantic + "\" Item:DataURI=\"" + item.uri +
                     "\" Item:Length=\"" +
                     (item.length.empty() ? std::to_string(item.data.size()) : item.length) +
                     "\" Item:Padding=\"" + std::to_string(item.padding) + "\"/></rdf:li>\n";
    const std::string packet = XmpPacket(
        "<rdf:Description rdf:about=\"\" xmlns:Device=\"http://ns.google.com/photos/dd/1.0/device/\" "
        "xmlns:Container=\"http://ns.google.com/photos/dd/1.0/container/\" "
        "xmlns:Item=\"http://ns.google.com/photos/dd/1.0/item/\" "
        "xmlns:Camera=\"http://ns.google.com/photos/dd/1.0/camera/\" "
        "xmlns:DepthMap=\"http://ns.google.com/photos/dd/1.0/depthmap/\">\n"
        "<Device:Container rdf:parseType=\"Resource\"><Container:Directory><rdf:Seq>\n" +
        directory + "</rdf:Seq></Container:Directory></Device:Container>\n<Device:Cameras><rdf:Seq>\n" +
        depth_maps + "</rdf:Seq></Device:Cameras>\n</rdf:Description>");
    Bytes out = WithSegments(jpeg, {XmpSegment(packet)});
    for (const DynamicItem& item : items) {
        out.insert(out.end(), item.data.begin(), item.data.end());
        out.resize(out.size() + item.padding, 0);
    }
    return out;
}

inline std::string DynamicDepthMap(const std::string& semantic, const std::string& uri,
                                   const std::string& format = "RangeLinear")
{
    return "<rdf:li rdf:parseType=\"Resource\"><Device:Camera rdf:parseType=\"Resource\"><Camera:DepthMap "
           "rdf:parseType=\"Resource\" DepthMap:ItemSemantic=\"" +
           semantic + "\" DepthMap:Format=\"" + format +
           "\" DepthMap:Near=\"0.5\" DepthMap:Far=\"4.5\" DepthMap:Units=\"Meters\" DepthMap:DepthURI=\"" +
           uri + "\" DepthMap:ConfidenceURI=\"android/confidencemap\"/></Device:Camera></rdf:li>\n";
}

// A JPEG whose own XMP names its kind as Apple's auxiliary images do.
inline Bytes AppleAuxiliary(const Bytes& jpeg, const std::string& type)
{
    return WithSegments(
        jpeg, {XmpSegment(XmpPacket(
                  "<rdf:Description rdf:about=\"\" xmlns:apdi=\"http://ns.apple.com/pixeldatainfo/1.0/\" "
                  "apdi:NativeFormat=\"1717856627\" apdi:AuxiliaryImageType=\"" +
                  type + "\"/>"))});
}

// The primary JPEG with an MPF index in APP2 that lists the images appended after it. lie_offset
// adds to the last entry's offset.
inline Bytes MpfJpeg(const Bytes& jpeg, const std::vector<Bytes>& images, bool big_endian = false,
                     std::uint32_t lie_offset = 0)
{
    const std::size_t count = images.size() + 1;
    // "MPF\0", the TIFF header, an IFD of 3 entries and no next IFD, then the MP entries.
    Bytes index = Text(std::string("MPF\0", 4));
    const std::size_t tiff = index.size();
    index.resize(tiff + 8 + 2 + 3 * 12 + 4 + 16 * count, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        if (big_endian)
            PutBigEndian(index, tiff + at, value, size);
        else
            PutLittleEndian(index, tiff + at, value, size);
    };
    index[tiff] = index[tiff + 1] = big_endian ? 'M' : 'I';
    put(2, 42, 2);
    put(4, 8, 4);
    put(8, 3, 2);
    const std::size_t entries = 8 + 2 + 3 * 12 + 4;
    const std::uint32_t fields[3][4] = {{0xB000, 7, 4, 0x30303130u},
                                        {0xB001, 4, 1, std::uint32_t(count)},
                                        {0xB002, 7, std::uint32_t(16 * count), std::uint32_t(entries)}};
    for (int f = 0; f < 3; ++f) {
        put(10 + 12 * std::size_t(f), fields[f][0], 2);
        put(12 + 12 * std::size_t(f), fields[f][1], 2);
        put(14 + 12 * std::size_t(f), fields[f][2], 4);
        if (f == 0)
            std::copy_n("0100", 4, &index[tiff + 18]);
        else
            put(18 + 12 * std::size_t(f), fields[f][3], 4);
    }
    Bytes primary = WithSegments(jpeg, {Segment(0xE2, index)});
    // The index starts 4 bytes into its segment's payload, which starts 4 bytes after the marker.
    const std::size_t base = 2 + 4 + tiff;
    std::size_t at = primary.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t entry = 2 + 4 + tiff + entries + 16 * k;
        auto put_entry = [&](std::size_t offset, std::uint32_t value) {
            if (big_endian)
                PutBigEndian(primary, entry + offset, value, 4);
            else
                PutLittleEndian(primary, entry + offset, value, 4);
        };
        if (k == 0) {
            put_entry(0, 0x20030000u);
            put_entry(4, std::uint32_t(primary.size()));
            continue;
        }
        put_entry(4, std::uint32_t(images[k - 1].size()));
        put_entry(8, std::uint32_t(at - base) + (k + 1 == count ? lie_offset : 0));
        at += images[k - 1].size();
    }
    for (const Bytes& image : images)
        primary.insert(primary.end(), image.begin(), image.end());
    return primary;
}

} // namespace sorvane::testing

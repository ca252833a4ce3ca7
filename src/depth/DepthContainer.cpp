// The container walk: JPEG segments, the XMP packets (standard and extended), a small namespace-
// aware XML reader for them, base64, the Dynamic Depth directory and the MPF index.
#include "depth/DepthContainer.h"

#include "common/PictureHeader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace sorvane {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view XmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view ExtendedSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view NoteNs = "http://ns.adobe.com/xmp/note/";
constexpr std::string_view GDepthNs = "http://ns.google.com/photos/1.0/depthmap/";
constexpr std::string_view ContainerNs = "http://ns.google.com/photos/dd/1.0/container/";
constexpr std::string_view ItemNs = "http://ns.google.com/photos/dd/1.0/item/";
constexpr std::string_view DepthMapNs = "http://ns.google.com/photos/dd/1.0/depthmap/";
constexpr std::string_view AppleNs = "http://ns.apple.com/pixeldatainfo/1.0/";

bool StartsWith(Bytes bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

std::string_view AsText(Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return lower;
}

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<double> Number(std::optional<std::string> text)
{
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = Trim(*text);
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole number of bytes, 0 and up, below 2^53.
std::optional<std::uint64_t> Count(std::optional<std::string> text)
{
    const auto value = Number(std::move(text));
    if (!value || *value < 0 || *value != std::floor(*value) || *value > 9.0e15)
        return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

// --- XMP: RDF in XML. The reader keeps the elements with their namespace-resolved names, their
// attributes and their text, which is all that property lookups need; anything it cannot read
// ends the document there.

struct Name {
    std::string ns;
    std::string local;
};

struct Element {
    Name name;
    std::vector<std::pair<Name, std::string>> attributes;
    std::string text;
    std::vector<std::size_t> children;
};

class XmpDocument {
  public:
    explicit XmpDocument(std::string_view text) { Read(text); }

    const std::vector<Element>& Elements() const { return elements_; }

    // The property ns:local of an element: its attribute, or the text of a child element so named.
    std::optional<std::string> Property(const Element& element, std::string_view ns,
                                        std::string_view local) const
    {
        for (const auto& [name, value] : element.attributes)
            if (name.ns == ns && name.local == local)
                return value;
        for (std::size_t child : element.children) {
            const Element& found = elements_[child];
            if (found.name.ns == ns && found.name.local == local)
                return std::string(Trim(found.text));
        }
        return std::nullopt;
    }

    // The property on the first element that has it, in document order.
    std::optional<std::string> FirstProperty(std::string_view ns, std::string_view local) const
    {
        for (const Element& element : elements_)
            if (auto value = Property(element, ns, local))
                return value;
        return std::nullopt;
    }

  private:
    static constexpr std::size_t MostElements = 20000;
    static constexpr std::size_t DeepestNesting = 64;

    static std::string Decoded(std::string_view raw)
    {
        std::string out;
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const auto end = raw.find(';', i);
            if (end == std::string_view::npos || end - i > 10) {
                out += raw[i];
                continue;
            }
            const std::string_view entity = raw.substr(i + 1, end - i - 1);
            if (entity == "amp")
                out += '&';
            else if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                unsigned code = 0;
                const bool hex = entity[1] == 'x';
                const auto digits = entity.substr(hex ? 2 : 1);
                const auto [p, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                if (error == std::errc() && p == digits.data() + digits.size() && code < 128)
                    out += static_cast<char>(code); // only plain ASCII matters to the properties read
            } else {
                out.append(raw.substr(i, end - i + 1));
            }
            i = end;
        }
        return out;
    }

    void Read(std::string_view text)
    {
        // In-scope namespace bindings: prefix to URI, undone as elements close.
        std::vector<std::pair<std::string, std::string>> bindings;
        std::vector<std::pair<std::size_t, std::size_t>> open; // element, bindings before it
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t tag = text.find('<', at);
            if (tag == std::string_view::npos)
                return;
            if (!open.empty() && tag > at)
                elements_[open.back().first].text += Decoded(text.substr(at, tag - at));
            if (text.compare(tag, 4, "<!--") == 0) {
                const auto end = text.find("-->", tag + 4);
                if (end == std::string_view::npos)
                    return;
                at = end + 3;
                continue;
            }
            if (text.compare(tag, 2, "<?") == 0 || text.compare(tag, 2, "<!") == 0) {
                const auto end = text.find('>', tag);
                if (end == std::string_view::npos)
                    return;
                at = end + 1;
                continue;
            }
            if (text.compare(tag, 2, "</") == 0) {
                const auto end = text.find('>', tag);
                if (end == std::string_view::npos || open.empty())
                    return;
                bindings.resize(open.back().second);
                open.pop_back();
                at = end + 1;
                continue;
            }
            // A start tag: its name, then attributes up to '>' or "/>".
            std::size_t cursor = tag + 1;
            auto name_end = [&](std::size_t from) {
                while (from < text.size() && !std::strchr(" \t\r\n/>=", text[from]))
                    ++from;
                return from;
            };
            const std::size_t after_name = name_end(cursor);
            if (after_name == cursor || after_name >= text.size())
                return;
            const std::string raw_name(text.substr(cursor, after_name - cursor));
            cursor = after_name;
            std::vector<std::pair<std::string, std::string>> raw_attributes;
            bool empty = false;
            for (;;) {
                while (cursor < text.size() && std::strchr(" \t\r\n", text[cursor]))
                    ++cursor;
                if (cursor >= text.size())
                    return;
                if (text[cursor] == '>') {
                    ++cursor;
                    break;
                }
                if (text[cursor] == '/') {
                    if (cursor + 1 >= text.size() || text[cursor + 1] != '>')
                        return;
                    cursor += 2;
                    empty = true;
                    break;
                }
                const std::size_t attribute_end = name_end(cursor);
                if (attribute_end == cursor)
                    return;
                std::string attribute(text.substr(cursor, attribute_end - cursor));
                cursor = attribute_end;
                while (cursor < text.size() && std::strchr(" \t\r\n", text[cursor]))
                    ++cursor;
                if (cursor + 1 >= text.size() || text[cursor] != '=')
                    return;
                ++cursor;
                while (cursor < text.size() && std::strchr(" \t\r\n", text[cursor]))
                    ++cursor;
                if (cursor >= text.size() || (text[cursor] != '"' && text[cursor] != '\''))
                    return;
                const auto close = text.find(text[cursor], cursor + 1);
                if (close == std::string_view::npos)
                    return;
                raw_attributes.emplace_back(std::move(attribute),
                                            Decoded(text.substr(cursor + 1, close - cursor - 1)));
                cursor = close + 1;
            }
            at = cursor;
            if (elements_.size() >= MostElements || open.size() >= DeepestNesting)
                return;

            const std::size_t bound_before = bindings.size();
            for (const auto& [attribute, value] : raw_attributes) {
                if (attribute == "xmlns")
                    bindings.emplace_back("", value);
                else if (attribute.rfind("xmlns:", 0) == 0)
                    bindings.emplace_back(attribute.substr(6), value);
            }
            auto resolve = [&bindings](const std::string& qualified, bool attribute) {
                const auto colon = qualified.find(':');
                const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
                Name name{"", colon == std::string::npos ? qualified : qualified.substr(colon + 1)};
                if (attribute && colon == std::string::npos)
                    return name; // unprefixed attributes are in no namespace
                for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding)
                    if (binding->first == prefix)
                        return Name{binding->second, name.local};
                return name;
            };
            Element element;
            element.name = resolve(raw_name, false);
            for (const auto& [attribute, value] : raw_attributes)
                if (attribute != "xmlns" && attribute.rfind("xmlns:", 0) != 0)
                    element.attributes.emplace_back(resolve(attribute, true), value);
            const std::size_t index = elements_.size();
            if (!open.empty())
                elements_[open.back().first].children.push_back(index);
            elements_.push_back(std::move(element));
            if (empty)
                bindings.resize(bound_before);
            else
                open.emplace_back(index, bound_before);
        }
    }

    std::vector<Element> elements_;
};

// The standard XMP packet and, when it names one, the extended packet joined from its chunks.
struct XmpPackets {
    std::optional<XmpDocument> standard;
    std::optional<XmpDocument> extended;
};

// The extended packet whose GUID is guid, its chunks placed by their offsets whatever their order;
// nullopt unless the chunks cover it whole.
std::optional<std::string> ExtendedPacket(const std::vector<JpegSegment>& segments, std::string_view guid,
                                          std::size_t file_size)
{
    struct Chunk {
        std::uint64_t offset;
        Bytes data;
    };
    std::vector<Chunk> chunks;
    std::optional<std::uint64_t> total;
    for (const JpegSegment& segment : segments) {
        if (segment.marker != 0xE1 || !StartsWith(segment.payload, ExtendedSignature))
            continue;
        const Bytes rest = segment.payload.subspan(ExtendedSignature.size());
        if (rest.size() < 40 || AsText(rest.first(32)) != guid)
            continue;
        auto big = [&rest](std::size_t at) {
            return std::uint64_t(rest[at]) << 24 | rest[at + 1] << 16 | rest[at + 2] << 8 | rest[at + 3];
        };
        const std::uint64_t length = big(32), offset = big(36);
        if (total && *total != length)
            return std::nullopt; // chunks that disagree on the whole
        total = length;
        const Bytes data = rest.subspan(40);
        if (offset > length || length - offset < data.size())
            return std::nullopt;
        chunks.push_back({offset, data});
    }
    if (!total || *total > file_size)
        return std::nullopt;
    std::sort(chunks.begin(), chunks.end(),
              [](const Chunk& a, const Chunk& b) { return a.offset < b.offset; });
    std::string packet(static_cast<std::size_t>(*total), '\0');
    std::uint64_t covered = 0;
    for (const Chunk& chunk : chunks) {
        if (chunk.offset > covered)
            return std::nullopt; // a gap
        std::memcpy(packet.data() + chunk.offset, chunk.data.data(), chunk.data.size());
        covered = std::max<std::uint64_t>(covered, chunk.offset + chunk.data.size());
    }
    if (covered != *total)
        return std::nullopt;
    return packet;
}

XmpPackets ReadXmp(const std::vector<JpegSegment>& segments, std::size_t file_size)
{
    XmpPackets packets;
    for (const JpegSegment& segment : segments) {
        if (segment.marker == 0xE1 && StartsWith(segment.payload, XmpSignature)) {
            packets.standard.emplace(AsText(segment.payload.subspan(XmpSignature.size())));
            break;
        }
    }
    if (!packets.standard)
        return packets;
    if (const auto guid = packets.standard->FirstProperty(NoteNs, "HasExtendedXMP");
        guid && guid->size() == 32)
        if (const auto packet = ExtendedPacket(segments, *guid, file_size))
            packets.extended.emplace(*packet);
    return packets;
}

std::optional<std::string> PacketProperty(const XmpPackets& packets, std::string_view ns,
                                          std::string_view local)
{
    if (packets.standard)
        if (auto value = packets.standard->FirstProperty(ns, local))
            return value;
    if (packets.extended)
        return packets.extended->FirstProperty(ns, local);
    return std::nullopt;
}

bool LooksLikeMap(Bytes bytes)
{
    return StartsWith(bytes, "\x89PNG\r\n\x1a\n") ||
           (bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8);
}

std::optional<EmbeddedDepth> FromGDepth(const XmpPackets& packets)
{
    const auto data = PacketProperty(packets, GDepthNs, "Data");
    if (!data)
        return std::nullopt;
    auto encoded = DecodeBase64(*data);
    if (!encoded || !LooksLikeMap(*encoded))
        return std::nullopt;
    const auto near = Number(PacketProperty(packets, GDepthNs, "Near"));
    const auto far = Number(PacketProperty(packets, GDepthNs, "Far"));
    const std::string format = PacketProperty(packets, GDepthNs, "Format").value_or("RangeInverse");
    return EmbeddedDepth{DepthSource::GDepth, std::move(*encoded),
                         RangeLevels(format, near.value_or(0), far.value_or(0))};
}

// Dynamic Depth: the directory's items lie one after the other at the end of the file, the
// primary picture first; so each is found from the end, by the lengths and paddings of the items
// after it, and must then start where the primary picture's JPEG ends or later.
std::optional<EmbeddedDepth> FromDynamicDepth(const XmpPackets& packets, Bytes file)
{
    if (!packets.standard)
        return std::nullopt;
    const XmpDocument& xmp = *packets.standard;
    struct Item {
        std::string mime, semantic, uri;
        std::uint64_t length = 0, padding = 0;
    };
    std::vector<Item> items;
    for (const Element& element : xmp.Elements()) {
        if (element.name.ns != ContainerNs || element.name.local != "Item")
            continue;
        Item item;
        item.mime = xmp.Property(element, ItemNs, "Mime").value_or("");
        item.semantic = xmp.Property(element, ItemNs, "Semantic").value_or("");
        item.uri = xmp.Property(element, ItemNs, "DataURI").value_or("");
        const auto length = Count(xmp.Property(element, ItemNs, "Length"));
        const auto padding = Count(xmp.Property(element, ItemNs, "Padding").value_or("0"));
        if (!padding || (!length && !items.empty()))
            return std::nullopt; // a length a secondary item must have
        item.length = length.value_or(0);
        item.padding = *padding;
        items.push_back(std::move(item));
    }
    if (items.size() < 2)
        return std::nullopt;

    // The depth map: a DepthMap whose ItemSemantic is Depth (never a segmentation mask), and the
    // item its DepthURI names (never its confidence map).
    const Element* depth_map = nullptr;
    for (const Element& element : xmp.Elements()) {
        if (element.name.local != "DepthMap" || !xmp.Property(element, DepthMapNs, "Format"))
            continue;
        if (xmp.Property(element, DepthMapNs, "ItemSemantic").value_or("Depth") != "Depth")
            continue;
        depth_map = &element;
        break;
    }
    if (!depth_map)
        return std::nullopt;
    const std::string uri = xmp.Property(*depth_map, DepthMapNs, "DepthURI").value_or("");
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < items.size() && chosen == 0; ++i)
        if (uri.empty() ? items[i].semantic == "Depth" : items[i].uri == uri)
            chosen = i;
    if (chosen == 0)
        return std::nullopt;

    std::uint64_t end = file.size();
    std::uint64_t start = end;
    std::uint64_t chosen_start = 0;
    for (std::size_t i = items.size() - 1; i >= 1; --i) {
        if (items[i].length > end)
            return std::nullopt;
        start = end - items[i].length;
        if (i == chosen)
            chosen_start = start;
        if (items[i - 1].padding > start)
            return std::nullopt;
        end = start - items[i - 1].padding;
    }
    const auto primary = JpegLength(file);
    if (!primary || end < *primary)
        return std::nullopt; // the items would overlap the picture: the lengths lie
    const Bytes map = file.subspan(chosen_start, items[chosen].length);
    if (!LooksLikeMap(map))
        return std::nullopt;
    const auto near = Number(xmp.Property(*depth_map, DepthMapNs, "Near"));
    const auto far = Number(xmp.Property(*depth_map, DepthMapNs, "Far"));
    return EmbeddedDepth{DepthSource::DynamicDepth, std::vector<std::uint8_t>(map.begin(), map.end()),
                         RangeLevels(xmp.Property(*depth_map, DepthMapNs, "Format").value_or(""),
                                     near.value_or(0), far.value_or(0))};
}

// Apple's portrait JPEG: the MPF index (CIPA DC-007) in APP2 lists the images after the first; the
// one whose own XMP calls it a disparity or depth image is the map. Disparity is near bright,
// depth near dark; a gain map or a matte is no depth map.
std::optional<EmbeddedDepth> FromMpf(const std::vector<JpegSegment>& segments, Bytes file)
{
    for (const JpegSegment& segment : segments) {
        if (segment.marker != 0xE2 || !StartsWith(segment.payload, std::string_view("MPF\0", 4)))
            continue;
        const auto index = TiffView::Of(segment.payload.subspan(4));
        if (!index)
            return std::nullopt;
        // Offsets count from the index's byte-order mark.
        const std::size_t base = static_cast<std::size_t>(segment.payload.data() - file.data()) + 4;
        const auto entries = index->Find(index->FirstDirectory(), 0xB002);
        if (!entries || entries->count % 16 != 0)
            return std::nullopt;
        for (std::uint32_t image = 1; image < entries->count / 16; ++image) {
            const std::uint64_t entry = entries->value_at + 16ull * image;
            const auto size = index->U32(entry + 4), offset = index->U32(entry + 8);
            if (!size || !offset || *offset == 0 || base + std::uint64_t(*offset) > file.size() ||
                file.size() - base - *offset < *size)
                continue;
            const Bytes picture = file.subspan(base + *offset, *size);
            if (!LooksLikeMap(picture))
                continue;
            const XmpPackets own = ReadXmp(JpegHeaderSegments(picture, 256), picture.size());
            const std::string kind = Lower(PacketProperty(own, AppleNs, "AuxiliaryImageType").value_or(""));
            const std::string last =
                kind.substr(kind.find_last_of(':') == std::string::npos ? 0 : kind.find_last_of(':') + 1);
            const bool disparity = last.find("disparity") != std::string::npos;
            const bool depth = last.find("depth") != std::string::npos;
            if (!disparity && !depth)
                continue;
            return EmbeddedDepth{DepthSource::AppleMpf,
                                 std::vector<std::uint8_t>(picture.begin(), picture.end()),
                                 disparity ? SameLevels() : SwappedLevels()};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string_view DepthSourceName(DepthSource source)
{
    switch (source) {
    case DepthSource::GrayLevel:
        return "the gray level";
    case DepthSource::GDepth:
        return "its depth map (GDepth)";
    case DepthSource::DynamicDepth:
        return "its depth map (Dynamic Depth)";
    case DepthSource::AppleMpf:
        return "its depth map (MPF)";
    case DepthSource::Heif:
        return "its depth image (HEIF)";
    case DepthSource::FileBeside:
        return "the depth file beside it";
    }
    return "the gray level";
}

DepthLevels RangeLevels(std::string_view format, double near, double far)
{
    DepthLevels levels = SwappedLevels();
    if (format != "RangeLinear" || !(near > 0) || !(far > near))
        return levels;
    for (int stored = 0; stored < 256; ++stored) {
        const double depth = near + stored / 255.0 * (far - near);
        const double inverse = (1 / depth - 1 / far) / (1 / near - 1 / far);
        levels[static_cast<std::size_t>(stored)] =
            static_cast<std::uint8_t>(std::clamp(std::floor(inverse * 255 + 0.5), 0.0, 255.0));
    }
    return levels;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    for (char ch : text) {
        int value = -1;
        if (ch >= 'A' && ch <= 'Z')
            value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            value = ch - '0' + 52;
        else if (ch == '+')
            value = 62;
        else if (ch == '/')
            value = 63;
        else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')
            continue;
        else if (ch == '=') {
            ended = true;
            continue;
        } else
            return std::nullopt;
        if (ended)
            return std::nullopt; // data after the padding
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.insert(out.end(), {std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits)});
            bits = 0;
            count = 0;
        }
    }
    if (count == 1)
        return std::nullopt;
    if (count == 2)
        out.push_back(std::uint8_t(bits >> 4));
    else if (count == 3)
        out.insert(out.end(), {std::uint8_t(bits >> 10), std::uint8_t(bits >> 2)});
    return out;
}

std::optional<EmbeddedDepth> FindEmbeddedDepth(std::span<const std::uint8_t> file)
{
    const std::vector<JpegSegment> segments = JpegHeaderSegments(file);
    if (segments.empty())
        return std::nullopt;
    const XmpPackets packets = ReadXmp(segments, file.size());
    if (auto found = FromDynamicDepth(packets, file))
        return found;
    if (auto found = FromGDepth(packets))
        return found;
    return FromMpf(segments, file);
}

} // namespace sorvane

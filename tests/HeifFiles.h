// HEIF files for the tests: a picture encoded by libheif's own HEVC encoder, and a HEIC with a
// depth image assembled from its boxes (ISO/IEC 23008-12), since libheif 1.15 reads depth images
// but cannot write them: the picture and the depth map, each encoded by libheif on its own, become
// two items of one file, the depth an auxiliary image of the picture (an auxl reference and an auxC
// property naming HEVC's depth), both turned by an irot where asked.
#pragma once

#include "ByteFields.h"
#include "platform/platform.h"

#include <libheif/heif.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::testing {

inline Bytes EncodeHeic(const RgbaPicture& picture)
{
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(picture.width, picture.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            std::copy_n(&picture.rgba[(std::size_t(y) * picture.width + x) * 4], 3,
                        plane + y * stride + x * 3);
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 95);
    const heif_error encoded = heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    heif_encoder_release(encoder);
    heif_image_release(image);
    Bytes bytes;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           auto* written = static_cast<Bytes*>(out);
                           written->insert(written->end(), static_cast<const std::uint8_t*>(data),
                                           static_cast<const std::uint8_t*>(data) + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    heif_context_write(context, &writer, &bytes);
    heif_context_free(context);
    if (encoded.code != heif_error_Ok)
        throw std::runtime_error(std::string("cannot encode a HEIC: ") + encoded.message);
    return bytes;
}

namespace heif_boxes {

inline std::uint32_t Big(const Bytes& bytes, std::size_t at, int count)
{
    if (at + std::size_t(count) > bytes.size())
        throw std::runtime_error("a HEIF box cut short");
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + std::size_t(i)];
    return value;
}

struct Box {
    std::string type;
    std::size_t start = 0, body = 0, end = 0; // body: after the header
};

inline std::vector<Box> Children(const Bytes& bytes, std::size_t from, std::size_t to)
{
    std::vector<Box> boxes;
    for (std::size_t at = from; at + 8 <= to;) {
        const std::size_t size = Big(bytes, at, 4);
        if (size < 8 || at + size > to)
            throw std::runtime_error("a HEIF box of a bad size");
        boxes.push_back(
            {std::string(bytes.begin() + std::ptrdiff_t(at + 4), bytes.begin() + std::ptrdiff_t(at + 8)), at,
             at + 8, at + size});
        at += size;
    }
    return boxes;
}

inline Box Find(const std::vector<Box>& boxes, const std::string& type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return box;
    throw std::runtime_error("no " + type + " box");
}

// The primary item of a file libheif wrote: its coded data and the property boxes it has.
struct Item {
    Bytes data;
    std::vector<Bytes> properties;
    std::vector<bool> essential;
};

inline Item PrimaryItem(const Bytes& file)
{
    const auto top = Children(file, 0, file.size());
    const Box meta = Find(top, "meta");
    const auto boxes = Children(file, meta.body + 4, meta.end);
    // The coded picture: the one hvc1 item (libheif may make the primary item a derived one
    // that shows it).
    const Box iinf = Find(boxes, "iinf");
    std::uint32_t primary = 0;
    for (const Box& infe : Children(file, iinf.body + 4 + (file[iinf.body] == 0 ? 2 : 4), iinf.end)) {
        const bool narrow = file[infe.body] < 3;
        const std::size_t type_at = infe.body + 4 + (narrow ? 2 : 4) + 2;
        if (std::string(file.begin() + std::ptrdiff_t(type_at), file.begin() + std::ptrdiff_t(type_at + 4)) ==
            "hvc1")
            primary = narrow ? Big(file, infe.body + 4, 2) : Big(file, infe.body + 4, 4);
    }
    if (primary == 0)
        throw std::runtime_error("no hvc1 item");
    Item item;

    const Box iloc = Find(boxes, "iloc");
    const int version = file[iloc.body];
    const int offset_size = file[iloc.body + 4] >> 4, length_size = file[iloc.body + 4] & 15;
    const int base_size = file[iloc.body + 5] >> 4, index_size = version >= 1 ? file[iloc.body + 5] & 15 : 0;
    std::size_t at = iloc.body + 6;
    const std::uint32_t items = version < 2 ? Big(file, at, 2) : Big(file, at, 4);
    at += version < 2 ? 2 : 4;
    for (std::uint32_t i = 0; i < items; ++i) {
        const std::uint32_t id = version < 2 ? Big(file, at, 2) : Big(file, at, 4);
        at += version < 2 ? 2 : 4;
        if (version >= 1)
            at += 2; // construction method
        at += 2;     // data reference index
        const std::uint32_t base = base_size ? Big(file, at, base_size) : 0;
        at += std::size_t(base_size);
        const std::uint32_t extents = Big(file, at, 2);
        at += 2;
        for (std::uint32_t e = 0; e < extents; ++e) {
            at += std::size_t(index_size);
            const std::uint32_t offset = offset_size ? Big(file, at, offset_size) : 0;
            at += std::size_t(offset_size);
            const std::uint32_t length = Big(file, at, length_size);
            at += std::size_t(length_size);
            if (id == primary)
                item.data.insert(item.data.end(), file.begin() + std::ptrdiff_t(base + offset),
                                 file.begin() + std::ptrdiff_t(base + offset + length));
        }
    }

    const Box iprp = Find(boxes, "iprp");
    const auto properties = Children(file, iprp.body, iprp.end);
    const auto ipco = Children(file, Find(properties, "ipco").body, Find(properties, "ipco").end);
    const Box ipma = Find(properties, "ipma");
    const int ipma_version = file[ipma.body];
    const bool wide = file[ipma.body + 3] & 1;
    at = ipma.body + 4;
    const std::uint32_t entries = Big(file, at, 4);
    at += 4;
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint32_t id = ipma_version < 1 ? Big(file, at, 2) : Big(file, at, 4);
        at += ipma_version < 1 ? 2 : 4;
        const int count = file[at++];
        for (int a = 0; a < count; ++a) {
            const std::uint32_t value = wide ? Big(file, at, 2) : file[at];
            at += wide ? 2 : 1;
            const std::uint32_t index = value & (wide ? 0x7FFF : 0x7F);
            if (id != primary || index == 0)
                continue;
            const Box& box = ipco.at(index - 1);
            item.properties.emplace_back(file.begin() + std::ptrdiff_t(box.start),
                                         file.begin() + std::ptrdiff_t(box.end));
            item.essential.push_back(value & (wide ? 0x8000 : 0x80));
        }
    }
    return item;
}

inline void Put32(Bytes& out, std::uint32_t value)
{
    out.insert(out.end(), {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                           std::uint8_t(value)});
}
inline void Put16(Bytes& out, std::uint32_t value)
{
    out.insert(out.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
}

inline Bytes MakeBox(const std::string& type, const Bytes& body, int version = -1)
{
    Bytes box;
    Put32(box, std::uint32_t(body.size() + 8 + (version >= 0 ? 4 : 0)));
    box.insert(box.end(), type.begin(), type.end());
    if (version >= 0)
        Put32(box, std::uint32_t(version) << 24);
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

} // namespace heif_boxes

// A HEIC of the picture with the depth map as its auxiliary depth image. quarter_turns, when not 0,
// adds an irot of that many quarter turns anticlockwise to both.
inline Bytes HeicWithDepth(const RgbaPicture& picture, const RgbaPicture& depth, int quarter_turns = 0)
{
    using namespace heif_boxes;
    const Item primary = PrimaryItem(EncodeHeic(picture));
    const Item map = PrimaryItem(EncodeHeic(depth));

    Bytes hdlr(4, 0);
    hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
    hdlr.resize(hdlr.size() + 13, 0);
    Bytes pitm;
    Put16(pitm, 1);
    Bytes infos;
    Put16(infos, 2);
    for (int id : {1, 2}) {
        Bytes infe;
        Put16(infe, std::uint32_t(id));
        Put16(infe, 0);
        infe.insert(infe.end(), {'h', 'v', 'c', '1', 0});
        const Bytes box = MakeBox("infe", infe, 2);
        infos.insert(infos.end(), box.begin(), box.end());
    }
    Bytes auxl;
    Put16(auxl, 2);
    Put16(auxl, 1);
    Put16(auxl, 1);
    const Bytes iref = MakeBox("iref", MakeBox("auxl", auxl), 0);

    // Properties: the picture's, the map's, the map's auxC, and an irot for both.
    Bytes ipco;
    Bytes associations;
    Put32(associations, 2);
    std::uint32_t index = 0;
    const std::string depth_type = "urn:mpeg:hevc:2015:auxid:2";
    Bytes auxc(depth_type.begin(), depth_type.end());
    auxc.push_back(0);
    const Bytes irot = MakeBox("irot", {std::uint8_t(quarter_turns & 3)});
    for (int id : {1, 2}) {
        const Item& item = id == 1 ? primary : map;
        std::vector<std::uint8_t> list;
        for (std::size_t p = 0; p < item.properties.size(); ++p) {
            ipco.insert(ipco.end(), item.properties[p].begin(), item.properties[p].end());
            list.push_back(std::uint8_t(++index | (item.essential[p] ? 0x80 : 0)));
        }
        if (id == 2) {
            const Bytes box = MakeBox("auxC", auxc, 0);
            ipco.insert(ipco.end(), box.begin(), box.end());
            list.push_back(std::uint8_t(++index | 0x80));
        }
        if (quarter_turns != 0) {
            ipco.insert(ipco.end(), irot.begin(), irot.end());
            list.push_back(std::uint8_t(++index | 0x80));
        }
        Put16(associations, std::uint32_t(id));
        associations.push_back(std::uint8_t(list.size()));
        associations.insert(associations.end(), list.begin(), list.end());
    }
    Bytes iprp = MakeBox("ipco", ipco);
    const Bytes ipma = MakeBox("ipma", associations, 0);
    iprp.insert(iprp.end(), ipma.begin(), ipma.end());
    iprp = MakeBox("iprp", iprp);

    const Bytes ftyp = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                        0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    // iloc last in meta, its offsets filled once the size of everything before mdat is known.
    auto iloc_for = [&](std::uint32_t mdat_data) {
        Bytes iloc = {0x44, 0x00};
        Put16(iloc, 2);
        std::uint32_t offset = mdat_data;
        for (int id : {1, 2}) {
            const Bytes& data = id == 1 ? primary.data : map.data;
            Put16(iloc, std::uint32_t(id));
            Put16(iloc, 0);
            Put16(iloc, 1);
            Put32(iloc, offset);
            Put32(iloc, std::uint32_t(data.size()));
            offset += std::uint32_t(data.size());
        }
        return MakeBox("iloc", iloc, 0);
    };
    auto meta_for = [&](std::uint32_t mdat_data) {
        Bytes body;
        for (const Bytes& box : {MakeBox("hdlr", hdlr, 0), MakeBox("pitm", pitm, 0),
                                 MakeBox("iinf", infos, 0), iref, iprp, iloc_for(mdat_data)})
            body.insert(body.end(), box.begin(), box.end());
        return MakeBox("meta", body, 0);
    };
    const std::size_t meta_size = meta_for(0).size();
    const std::uint32_t mdat_data = std::uint32_t(ftyp.size() + meta_size + 8);
    Bytes mdat_body = primary.data;
    mdat_body.insert(mdat_body.end(), map.data.begin(), map.data.end());
    Bytes file = ftyp;
    for (const Bytes& box : {meta_for(mdat_data), MakeBox("mdat", mdat_body)})
        file.insert(file.end(), box.begin(), box.end());
    return file;
}

} // namespace sorvane::testing

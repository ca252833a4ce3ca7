// Picture files that tests, the fuzz seeds and the benchmarks make for themselves: encoded by
// gdk-pixbuf's own savers (PNG, JPEG, BMP, TIFF), a GIF and an 8-bit BMP written here, an EXIF
// orientation tag put into a JPEG, header sizes changed in place, and a huge one-colour PNG.
#pragma once

#include "ByteFields.h"
#include "platform/platform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::testing {

// A picture whose colour changes with x and y in a way no mirror or turn preserves.
inline RgbaPicture PatternPicture(int width, int height)
{
    RgbaPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(255 * x / std::max(1, width - 1));
            p[1] = std::uint8_t(255 * y / std::max(1, height - 1));
            p[2] = std::uint8_t(x < width / 3 && y < height / 3 ? 255 : 40);
            p[3] = 255;
        }
    }
    return picture;
}

// The picture as it must be stored so that a viewer that applies the EXIF orientation shows it
// as given: 3 turns it half round, 6 a quarter clockwise, 8 a quarter anticlockwise, 2 mirrors.
inline RgbaPicture StoredForOrientation(const RgbaPicture& upright, int orientation)
{
    const bool across = orientation == 6 || orientation == 8;
    RgbaPicture stored{across ? upright.height : upright.width, across ? upright.width : upright.height,
                       Bytes(upright.rgba.size())};
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            // Where the upright pixel (x, y) lies in the stored picture.
            int sx = x, sy = y;
            if (orientation == 2)
                sx = upright.width - 1 - x;
            else if (orientation == 3)
                sx = upright.width - 1 - x, sy = upright.height - 1 - y;
            else if (orientation == 6)
                sx = y, sy = upright.width - 1 - x;
            else if (orientation == 8)
                sx = upright.height - 1 - y, sy = x;
            const std::uint8_t* from = &upright.rgba[(std::size_t(y) * upright.width + x) * 4];
            std::copy(from, from + 4, &stored.rgba[(std::size_t(sy) * stored.width + sx) * 4]);
        }
    }
    return stored;
}

// Encodes with gdk-pixbuf's saver of that type ("png", "jpeg", "bmp", "tiff"). JPEG and BMP take
// no alpha: they get the colour channels alone.
inline Bytes EncodePicture(const RgbaPicture& picture, const char* type, const char* jpeg_quality = "95")
{
    const bool alpha = std::string(type) == "png" || std::string(type) == "tiff";
    const int channels = alpha ? 4 : 3;
    Bytes pixels(std::size_t(picture.width) * picture.height * channels);
    for (std::size_t i = 0, o = 0; i < picture.rgba.size(); i += 4, o += std::size_t(channels))
        std::copy(&picture.rgba[i], &picture.rgba[i] + channels, &pixels[o]);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, alpha, 8, picture.width,
                                                 picture.height, picture.width * channels, nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const bool jpeg = std::string(type) == "jpeg";
    const bool saved = jpeg ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "quality",
                                                        jpeg_quality, nullptr)
                            : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string message = error ? error->message : "unknown";
        if (error)
            g_error_free(error);
        throw std::runtime_error(std::string("cannot encode ") + type + ": " + message);
    }
    Bytes bytes(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

// A JPEG with an APP1 EXIF segment holding only the orientation, right after its start marker.
inline Bytes WithExifOrientation(const Bytes& jpeg, int orientation)
{
    // "Exif\0\0", then a little-endian TIFF header and one IFD with one SHORT entry, 0x0112.
    const Bytes exif = {'E', 'x',  'i',  'f', 0,
                        0,   'I',  'I',  42,  0,
                        8,   0,    0,    0,   1,
                        0,   0x12, 0x01, 3,   0,
                        1,   0,    0,    0,   std::uint8_t(orientation),
                        0,   0,    0,    0,   0,
                        0,   0};
    const std::size_t length = exif.size() + 2;
    Bytes out = jpeg;
    out.resize(jpeg.size() + 2 + length);
    std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 6 + std::ptrdiff_t(exif.size()));
    out[2] = 0xFF, out[3] = 0xE1, out[4] = std::uint8_t(length >> 8), out[5] = std::uint8_t(length & 0xFF);
    std::copy(exif.begin(), exif.end(), out.begin() + 6);
    return out;
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

// A GIF of one or more frames of the same size, LZW-coded without compression: a clear code every
// 254 pixels keeps the codes 9 bits wide. Colours are reduced to 3-3-2 bits.
inline Bytes EncodeGif(const std::vector<RgbaPicture>& frames)
{
    const int width = frames.front().width, height = frames.front().height;
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0xF7, 0, 0};
    PutLittleEndian(gif, 6, std::uint32_t(width), 2);
    PutLittleEndian(gif, 8, std::uint32_t(height), 2);
    for (int index = 0; index < 256; ++index)
        gif.insert(gif.end(),
                   {std::uint8_t((index >> 5) * 255 / 7), std::uint8_t(((index >> 2) & 7) * 255 / 7),
                    std::uint8_t((index & 3) * 255 / 3)});
    for (const RgbaPicture& frame : frames) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0}); // 0.1 s a frame
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
        PutLittleEndian(gif, gif.size() - 6, std::uint32_t(width), 2);
        PutLittleEndian(gif, gif.size() - 4, std::uint32_t(height), 2);
        Bytes codes;
        std::uint32_t bits = 0;
        int bit_count = 0;
        auto put = [&](int code) {
            bits |= std::uint32_t(code) << bit_count;
            for (bit_count += 9; bit_count >= 8; bit_count -= 8, bits >>= 8)
                codes.push_back(std::uint8_t(bits & 0xFF));
        };
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
            if (i / 4 % 254 == 0)
                put(256);
            const std::uint8_t* p = &frame.rgba[i];
            put((p[0] >> 5) << 5 | (p[1] >> 5) << 2 | p[2] >> 6);
        }
        put(257);
        if (bit_count > 0)
            codes.push_back(std::uint8_t(bits & 0xFF));
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, codes.size() - at);
            gif.push_back(std::uint8_t(count));
            gif.insert(gif.end(), codes.begin() + std::ptrdiff_t(at),
                       codes.begin() + std::ptrdiff_t(at + count));
        }
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    return gif;
}

// An 8-bit BMP with a 256-level gray palette, bottom row first: a depth the BMP loader
// refuses and gdk-pixbuf reads.
inline Bytes EncodeGray8Bmp(const RgbaPicture& picture)
{
    const std::size_t row = (std::size_t(picture.width) + 3) / 4 * 4;
    Bytes bmp(54 + 1024 + row * picture.height, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    PutLittleEndian(bmp, 2, std::uint32_t(bmp.size()), 4);
    PutLittleEndian(bmp, 10, 54 + 1024, 4);
    PutLittleEndian(bmp, 14, 40, 4);
    PutLittleEndian(bmp, 18, std::uint32_t(picture.width), 4);
    PutLittleEndian(bmp, 22, std::uint32_t(picture.height), 4);
    bmp[26] = 1, bmp[28] = 8;
    for (int level = 0; level < 256; ++level)
        for (int channel = 0; channel < 3; ++channel)
            bmp[54 + std::size_t(level) * 4 + std::size_t(channel)] = std::uint8_t(level);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            bmp[54 + 1024 + row * std::size_t(picture.height - 1 - y) + std::size_t(x)] =
                picture.rgba[(std::size_t(y) * picture.width + x) * 4];
    return bmp;
}

// The same file with other width and height in its header; the pixel data is left as it was,
// so it is too short for the new size.
inline Bytes WithHeaderSize(Bytes bytes, const std::string& type, std::uint32_t width, std::uint32_t height)
{
    if (type == "png") {
        PutBigEndian(bytes, 16, width, 4);
        PutBigEndian(bytes, 20, height, 4);
        PutBigEndian(bytes, 29, Crc32(&bytes[12], 17), 4);
    } else if (type == "jpeg") {
        for (std::size_t at = 2; at + 9 < bytes.size();) {
            const int marker = bytes[at + 1];
            if (marker >= 0xC0 && marker <= 0xC2) {
                PutBigEndian(bytes, at + 5, height, 2);
                PutBigEndian(bytes, at + 7, width, 2);
                break;
            }
            at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
        }
    } else if (type == "gif") {
        PutLittleEndian(bytes, 6, width, 2);
        PutLittleEndian(bytes, 8, height, 2);
        const std::size_t descriptor = 13 + 768 + 8;
        PutLittleEndian(bytes, descriptor + 5, width, 2);
        PutLittleEndian(bytes, descriptor + 7, height, 2);
    } else if (type == "bmp") {
        PutLittleEndian(bytes, 18, width, 4);
        PutLittleEndian(bytes, 22, height, 4);
    } else if (type == "tiff") {
        // Little-endian, as gdk-pixbuf writes it: the first directory's width and length tags.
        const std::size_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::size_t(bytes[7]) << 24;
        const int entries = bytes[directory] | bytes[directory + 1] << 8;
        for (int e = 0; e < entries; ++e) {
            const std::size_t entry = directory + 2 + 12 * std::size_t(e);
            const int tag = bytes[entry] | bytes[entry + 1] << 8, kind = bytes[entry + 2];
            if (tag == 256 || tag == 257)
                PutLittleEndian(bytes, entry + 8, tag == 256 ? width : height, kind == 3 ? 2 : 4);
        }
    } else {
        throw std::invalid_argument("no header size for " + type);
    }
    return bytes;
}

// A whole, valid PNG of one colour, 1 bit a pixel: small on disk however large it is.
inline Bytes OneColourPng(std::uint32_t width, std::uint32_t height)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&png](const char* type, const Bytes& data) {
        const std::size_t at = png.size();
        png.resize(at + 8);
        PutBigEndian(png, at, std::uint32_t(data.size()), 4);
        std::copy(type, type + 4, &png[at + 4]);
        png.insert(png.end(), data.begin(), data.end());
        const std::uint32_t crc = Crc32(&png[at + 4], data.size() + 4);
        png.resize(png.size() + 4);
        PutBigEndian(png, png.size() - 4, crc, 4);
    };
    Bytes header(13, 0);
    PutBigEndian(header, 0, width, 4);
    PutBigEndian(header, 4, height, 4);
    header[8] = 1; // one bit, gray
    chunk("IHDR", header);

    const std::size_t row = 1 + (std::size_t(width) + 7) / 8;
    Bytes zeros(row, 0), compressed(1 << 20);
    z_stream stream{};
    deflateInit(&stream, 9);
    Bytes data;
    for (std::uint32_t y = 0; y <= height; ++y) {
        stream.next_in = zeros.data();
        stream.avail_in = y < height ? static_cast<uInt>(row) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = compressed.data();
            stream.avail_out = static_cast<uInt>(compressed.size());
            deflate(&stream, flush);
            data.insert(data.end(), compressed.data(),
                        compressed.data() + (compressed.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

} // namespace sorvane::testing

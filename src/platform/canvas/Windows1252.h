// Windows-1252 to Unicode, shared by the canvas (drawing) and the font lookup (coverage check).
#pragma once

#include <array>
#include <cstdint>

namespace sorvane {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
inline constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code point of a byte. DEL and the five bytes the code page leaves undefined are controls
// with no shape: they are drawn as a space is (nothing, a space wide), never as a font's
// missing-glyph box.
constexpr char32_t CodePointOfWindows1252(std::uint8_t byte)
{
    if (byte == 0x7F)
        return U' ';
    if (byte >= 0x80 && byte <= 0x9F) {
        const char32_t code = Windows1252High[byte - 0x80];
        return code != 0 ? code : U' ';
    }
    return byte;
}

} // namespace sorvane

// The blend of a glyph's coverage into the canvas's pixels, the loop the rain spends its time in:
// each channel becomes (text * a + pixel * (255 - a)) / 255 rounded to nearest, for the coverage's
// opacity a. Where SSE2 is there (every x86-64), four pixels are blended at once; the rest one by
// one, with the same result to the bit. Pixels are 0x00RRGGBB and keep 0 in their top byte.
// Internal to the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvane {

// One pixel: red and blue side by side in the halves of one word (a channel's sum stays below
// 65536), green alone. x / 255 rounded is (x + 128 + ((x + 128) >> 8)) >> 8, exact for x up to
// 255 * 255, which is what makes an opacity of 255 give the text colour and 0 the pixel.
inline std::uint32_t BlendPixel(std::uint32_t pixel, std::uint32_t text, std::uint32_t opacity)
{
    const std::uint32_t rest = 255 - opacity;
    std::uint32_t red_blue = (text & 0xFF00FFU) * opacity + (pixel & 0xFF00FFU) * rest + 0x800080U;
    red_blue = ((red_blue + ((red_blue >> 8) & 0xFF00FFU)) >> 8) & 0xFF00FFU;
    std::uint32_t green = ((text >> 8) & 0xFFU) * opacity + ((pixel >> 8) & 0xFFU) * rest + 128U;
    green = (green + (green >> 8)) & 0xFF00U;
    return red_blue | green;
}

// Pixels where the coverage is 0 are left as they are.
inline void BlendRowOneByOne(std::uint32_t* pixels, const std::uint8_t* coverage, std::size_t count,
                             std::uint32_t text)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (coverage[i] != 0)
            pixels[i] = BlendPixel(pixels[i], text, coverage[i]);
    }
}

#if defined(__SSE2__)
// Four pixels at a time, each channel in a 16-bit lane; the top byte is cleared.
inline void BlendRowFourByFour(std::uint32_t* pixels, const std::uint8_t* coverage, std::size_t count,
                               std::uint32_t text)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colour_only = _mm_set1_epi32(0x00FFFFFF);
    const __m128i text_lanes = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(text)), zero);
    const auto blend = [&](__m128i pixel_lanes, __m128i opacity_lanes) {
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(text_lanes, opacity_lanes),
                                    _mm_mullo_epi16(pixel_lanes, _mm_sub_epi16(full, opacity_lanes)));
        sum = _mm_add_epi16(sum, half);
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, coverage + i, sizeof(four));
        if (four == 0)
            continue;
        // Each pixel's opacity in all four of its bytes, then in 16-bit lanes two pixels at a time.
        __m128i opacity = _mm_cvtsi32_si128(static_cast<int>(four));
        opacity = _mm_unpacklo_epi8(opacity, opacity);
        opacity = _mm_unpacklo_epi16(opacity, opacity);
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i before = _mm_loadu_si128(at);
        const __m128i low = blend(_mm_unpacklo_epi8(before, zero), _mm_unpacklo_epi8(opacity, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(before, zero), _mm_unpackhi_epi8(opacity, zero));
        _mm_storeu_si128(at, _mm_and_si128(_mm_packus_epi16(low, high), colour_only));
    }
    BlendRowOneByOne(pixels + i, coverage + i, count - i, text);
}
#endif

inline void BlendRow(std::uint32_t* pixels, const std::uint8_t* coverage, std::size_t count,
                     std::uint32_t text)
{
#if defined(__SSE2__)
    BlendRowFourByFour(pixels, coverage, count, text);
#else
    BlendRowOneByOne(pixels, coverage, count, text);
#endif
}

} // namespace sorvane

#include "platform/canvas/MessageText.h"

#include "platform/canvas/Windows1252.h"

#include <cstdint>

namespace sorvane {

namespace {

constexpr auto npos = std::string_view::npos;

std::string_view TrimEnd(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

void WrapParagraph(std::string_view paragraph, const MeasureText& measure, int width,
                   std::vector<std::string>& lines)
{
    std::size_t start = 0; // where the line being filled begins
    std::size_t fits = 0;  // the end of the whole words from start that fit; 0 while none does
    std::size_t position = 0;
    for (;;) {
        std::size_t word_end = paragraph.find(' ', position);
        if (word_end == npos)
            word_end = paragraph.size();
        if (word_end > start) {
            if (fits > 0 && measure(TrimEnd(paragraph.substr(start, word_end - start))) > width) {
                // The word goes to the next line, where it is measured again.
                lines.emplace_back(TrimEnd(paragraph.substr(start, fits - start)));
                start = paragraph.find_first_not_of(' ', fits);
                if (start == npos)
                    return;
                position = start;
                fits = 0;
                continue;
            }
            fits = word_end;
        }
        if (word_end == paragraph.size())
            break;
        position = word_end + 1;
    }
    lines.emplace_back(TrimEnd(paragraph.substr(start)));
}

} // namespace

std::vector<std::string> WrapText(std::string_view text, const MeasureText& measure, int width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        WrapParagraph(text.substr(start, end == npos ? npos : end - start), measure, width, lines);
        if (end == npos)
            return lines;
        start = end + 1;
    }
}

std::string Windows1252FromUtf8(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms are not UTF-8 either.
        valid = valid && !(length == 2 && code < 0x80) && !(length == 3 && code < 0x800) &&
                !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!valid) {
            bytes.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        i += length;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.push_back(static_cast<char>(code));
            continue;
        }
        char byte = '?';
        for (std::size_t high = 0; high < Windows1252High.size(); ++high) {
            if (Windows1252High[high] != 0 && Windows1252High[high] == code)
                byte = static_cast<char>(0x80 + high);
        }
        bytes.push_back(byte);
    }
    return bytes;
}

} // namespace sorvane

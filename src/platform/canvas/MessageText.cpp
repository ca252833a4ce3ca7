// The one message layout (see MessageText.h).
#include "platform/canvas/MessageText.h"

#include "platform/canvas/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sorvane {

namespace {

constexpr auto npos = std::string_view::npos;

// A screen message: large enough to read across a room, in logical pixels and points; a window
// narrower than a small screen (a preview) gets the small size.
constexpr int SmallScreenWidth = 640;
constexpr float LargeMessagePoints = 14.0F;
constexpr float SmallMessagePoints = 7.0F;
// Lines no longer than a comfortable measure, and a margin of a sixteenth of the width.
constexpr int LongestMessageLine = 900;
constexpr int MarginFraction = 16;
constexpr int LeastMargin = 2;
constexpr Colour MessageColour = Rgb(210, 210, 210);

std::string_view TrimEnd(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

// The end of the first line of a word too wide for a line of its own: after the last '/' of the
// longest part that fits, or at the end of that part; one character at least.
std::size_t BreakWord(std::string_view word, const MeasureText& measure, int width)
{
    std::size_t fits = 1;
    while (fits < word.size() && measure(word.substr(0, fits + 1)) <= width)
        ++fits;
    if (fits == word.size())
        return fits;
    const std::size_t slash = word.substr(0, fits).find_last_of('/');
    // A slash that leads the word would leave it alone on a line.
    return slash != npos && slash > 0 ? slash + 1 : fits;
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
        if (word_end > start && measure(TrimEnd(paragraph.substr(start, word_end - start))) > width) {
            if (fits > 0) {
                // The word goes to the next line, where it is measured again.
                lines.emplace_back(TrimEnd(paragraph.substr(start, fits - start)));
                start = paragraph.find_first_not_of(' ', fits);
            } else {
                // The word alone is wider than the line.
                const std::size_t piece =
                    BreakWord(paragraph.substr(start, word_end - start), measure, width);
                lines.emplace_back(paragraph.substr(start, piece));
                start = paragraph.find_first_not_of(' ', start + piece);
            }
            if (start == npos || start == paragraph.size())
                return;
            position = start;
            fits = 0;
            continue;
        }
        if (word_end > start)
            fits = word_end;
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

MessageLines LayOutMessage(Canvas& canvas, std::string_view utf8_text, int width)
{
    MessageLines laid_out;
    laid_out.lines = WrapText(
        Windows1252FromUtf8(utf8_text), [&](std::string_view line) { return canvas.TextWidth(line); }, width);
    laid_out.line_height = canvas.LineHeight();
    for (const std::string& line : laid_out.lines)
        laid_out.widest = std::max(laid_out.widest, canvas.TextWidth(line));
    return laid_out;
}

void DrawScreenMessage(Canvas& canvas, const ScreenMessage& message, const Rect& area)
{
    const Density density = canvas.DisplayDensity();
    canvas.SetBkMode(Transparent);
    canvas.SetTextColour(MessageColour);
    canvas.SetFontSize(density.Logical(area.width) >= SmallScreenWidth ? LargeMessagePoints
                                                                       : SmallMessagePoints);
    const int margin = std::max(LeastMargin, area.width / MarginFraction);
    const int measure = std::max(1, std::min(area.width - 2 * margin, density.Physical(LongestMessageLine)));

    MessageLines laid_out = LayOutMessage(canvas, message.text, measure);
    std::vector<std::string> lines;
    if (!message.caption.empty()) {
        lines.push_back(LayOutMessage(canvas, message.caption, measure).lines.front());
        lines.emplace_back();
    }
    lines.insert(lines.end(), laid_out.lines.begin(), laid_out.lines.end());
    if (!message.prompt.empty()) {
        lines.emplace_back();
        lines.push_back(Windows1252FromUtf8(message.prompt));
    }
    const int line_height = laid_out.line_height;
    const int height = static_cast<int>(lines.size()) * line_height;
    int y = area.y + std::max(0, (area.height - height) / 2);
    for (const std::string& line : lines) {
        canvas.TextOut(area.x + std::max(0, (area.width - canvas.TextWidth(line)) / 2), y, line);
        y += line_height;
    }
}

} // namespace sorvane

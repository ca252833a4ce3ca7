// Checks a screenshot of a screen message against the lines it should hold, worked out here and
// not by the saver's layout code: the font's metrics and advances read with FreeType, and the
// layout rules applied anew (14 points, 7 where the window is under 640 logical pixels wide; a
// margin of a sixteenth of the width, 2 pixels at least; lines of at most 900 logical pixels,
// broken between words and a too-long word after its last '/' that fits; the caption, a blank
// line, the text, a blank line and the prompt, each centred, the block centred).
// Passes when every line with text is drawn where expected, its ink beginning and ending where
// its first and last characters' ink does (within a pixel), and no ink (any pixel that is not
// black) lies outside those lines' boxes: so also no line more or less than expected. Prints what
// it found.
// Usage: message_lines SHOT.png FONT.ttf SCALE CAPTION PROMPT TEXT [DRAWN_WIDTH DRAWN_HEIGHT]
// (TEXT in UTF-8). DRAWN_WIDTH and DRAWN_HEIGHT: the size the message was drawn at, where the
// compositor resampled it to the screenshot's size; the boxes are then resampled alike, with 2
// pixels to spare for the filter, and the last row and column left out.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

long Rounded(FT_Pos value_26_6) { return (value_26_6 + 32) >> 6; }

long Scaled(long pixels, double ratio) { return std::lround(static_cast<double>(pixels) * ratio); }

// UTF-8 to the code points drawn: the saver draws in Windows-1252, so characters beyond Latin-1
// come out as '?' (the texts checked here hold none of the code page's own 0x80 to 0x9F).
std::u32string CodePoints(const std::string& utf8)
{
    std::u32string points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        points.push_back(point < 0x80 || (point >= 0xA0 && point <= 0xFF) ? point : U'?');
    }
    return points;
}

struct Font {
    FT_Face face;

    long Advance(char32_t point) const
    {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, point), FT_LOAD_DEFAULT) != 0)
            return 0;
        return Rounded(face->glyph->advance.x);
    }
    // The columns of a character's ink from its pen position, the first and one past the last:
    // its bitmap, cut to its cell (the saver draws nothing of a character outside its advance).
    std::pair<long, long> InkColumns(char32_t point) const
    {
        const long advance = Advance(point);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return {0, 0};
        const long left = face->glyph->bitmap_left;
        return {std::max(0L, left), std::min(advance, left + long(face->glyph->bitmap.width))};
    }
    long Width(const std::u32string& text) const
    {
        long width = 0;
        for (char32_t point : text)
            width += Advance(point);
        return width;
    }
};

// Greedy lines between words; a word too wide for a line of its own is broken after its last '/'
// within the longest part that fits, or after that part.
std::vector<std::u32string> Wrap(const std::u32string& text, const Font& font, long measure)
{
    std::vector<std::u32string> lines;
    std::size_t paragraph_start = 0;
    for (;;) {
        std::size_t paragraph_end = text.find(U'\n', paragraph_start);
        const std::u32string paragraph = text.substr(paragraph_start, paragraph_end == std::u32string::npos
                                                                          ? std::u32string::npos
                                                                          : paragraph_end - paragraph_start);
        std::u32string line;
        std::size_t word_start = 0;
        while (word_start < paragraph.size()) {
            std::size_t word_end = paragraph.find(U' ', word_start);
            if (word_end == std::u32string::npos)
                word_end = paragraph.size();
            std::u32string word = paragraph.substr(word_start, word_end - word_start);
            word_start = word_end + 1;
            if (word.empty())
                continue;
            const std::u32string joined = line.empty() ? word : line + U' ' + word;
            if (font.Width(joined) <= measure) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            while (font.Width(word) > measure) {
                std::size_t fits = 1;
                while (fits < word.size() && font.Width(word.substr(0, fits + 1)) <= measure)
                    ++fits;
                const std::size_t slash = word.substr(0, fits).find_last_of(U'/');
                const std::size_t cut = slash != std::u32string::npos && slash > 0 ? slash + 1 : fits;
                lines.push_back(word.substr(0, cut));
                word = word.substr(cut);
            }
            line = word;
        }
        lines.push_back(line);
        if (paragraph_end == std::u32string::npos)
            return lines;
        paragraph_start = paragraph_end + 1;
    }
}

struct Box {
    long left, top, right, bottom; // right and bottom excluded
    long ink_left, ink_right;      // the first and the last column the line's ink should reach
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7 && argc != 9) {
        std::fprintf(stderr, "usage: message_lines SHOT.png FONT.ttf SCALE CAPTION PROMPT TEXT "
                             "[DRAWN_WIDTH DRAWN_HEIGHT]\n");
        return 2;
    }
    int shot_width = 0, shot_height = 0, channels = 0;
    stbi_uc* rgb = stbi_load(argv[1], &shot_width, &shot_height, &channels, 3);
    if (!rgb) {
        std::fprintf(stderr, "message_lines: cannot read %s\n", argv[1]);
        return 2;
    }
    const double scale = std::atof(argv[3]);
    const long width = argc == 9 ? std::atol(argv[7]) : shot_width;
    const long height = argc == 9 ? std::atol(argv[8]) : shot_height;

    FT_Library library;
    Font font{};
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[2], 0, &font.face) != 0) {
        std::fprintf(stderr, "message_lines: cannot open the font %s\n", argv[2]);
        return 2;
    }
    const double points = static_cast<double>(width) / scale >= 640 ? 14.0 : 7.0;
    const long size_26_6 = std::lround(points * 64.0 * scale);
    FT_Set_Char_Size(font.face, 0, size_26_6, 96, 96);
    const long line_height =
        Rounded(font.face->size->metrics.ascender) - Rounded(font.face->size->metrics.descender);
    const long margin = std::max(2L, width / 16);
    const long measure = std::max(1L, std::min(width - 2 * margin, std::lround(900 * scale)));

    std::vector<std::u32string> lines;
    const std::u32string caption = CodePoints(argv[4]);
    if (!caption.empty()) {
        lines.push_back(Wrap(caption, font, measure).front());
        lines.emplace_back();
    }
    for (const auto& line : Wrap(CodePoints(argv[6]), font, measure))
        lines.push_back(line);
    const std::u32string prompt = CodePoints(argv[5]);
    if (!prompt.empty()) {
        lines.emplace_back();
        lines.push_back(prompt);
    }

    // The boxes on the drawn picture, then on the screenshot.
    const double x_ratio = double(shot_width) / static_cast<double>(width);
    const double y_ratio = double(shot_height) / static_cast<double>(height);
    const long spare = argc == 9 ? 2 : 0;
    std::vector<Box> boxes;
    long y = std::max(0L, (height - long(lines.size()) * line_height) / 2);
    for (const auto& line : lines) {
        const long line_width = font.Width(line);
        const long x = std::max(0L, (width - line_width) / 2);
        if (!line.empty()) {
            const long ink_left = x + font.InkColumns(line.front()).first;
            const long ink_right =
                x + line_width - font.Advance(line.back()) + font.InkColumns(line.back()).second - 1;
            boxes.push_back(Box{Scaled(x, x_ratio) - spare, Scaled(y, y_ratio) - spare,
                                Scaled(x + line_width, x_ratio) + spare,
                                Scaled(y + line_height, y_ratio) + spare, Scaled(ink_left, x_ratio),
                                Scaled(ink_right, x_ratio)});
        }
        y += line_height;
    }

    long outside = 0, outside_left = shot_width, outside_right = -1, outside_top = shot_height,
         outside_bottom = -1;
    std::vector<long> ink_left(boxes.size(), shot_width), ink_right(boxes.size(), -1);
    // A resampled picture whose edge falls inside a pixel is blended there with what lies beyond it.
    const long edge = argc == 9 ? 1 : 0;
    for (long row = 0; row < shot_height - edge; ++row) {
        for (long column = 0; column < shot_width - edge; ++column) {
            const stbi_uc* pixel = rgb + (std::size_t(row) * shot_width + column) * 3;
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                continue;
            bool inside = false;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                const Box& box = boxes[b];
                if (column >= box.left && column < box.right && row >= box.top && row < box.bottom) {
                    inside = true;
                    ink_left[b] = std::min(ink_left[b], column);
                    ink_right[b] = std::max(ink_right[b], column);
                }
            }
            if (!inside) {
                ++outside;
                outside_left = std::min(outside_left, column);
                outside_right = std::max(outside_right, column);
                outside_top = std::min(outside_top, row);
                outside_bottom = std::max(outside_bottom, row);
            }
        }
    }
    // A faint edge column of a character may round to no ink at all; a resampled picture spreads
    // by the filter's reach.
    const long reach = 1 + spare;
    long drawn = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const Box& box = boxes[b];
        drawn += std::labs(ink_left[b] - box.ink_left) <= reach &&
                 std::labs(ink_right[b] - box.ink_right) <= reach;
    }
    std::printf(
        "%zu lines of text expected (line height %ld, measure %ld), %ld drawn where expected, ink outside "
        "them: %ld pixels",
        boxes.size(), line_height, measure, drawn, outside);
    if (outside > 0)
        std::printf(" from (%ld, %ld) to (%ld, %ld)", outside_left, outside_top, outside_right,
                    outside_bottom);
    std::printf("\n");
    stbi_image_free(rgb);
    FT_Done_Face(font.face);
    FT_Done_FreeType(library);
    return outside == 0 && drawn == long(boxes.size()) ? 0 : 1;
}

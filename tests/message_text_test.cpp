// Tests of the message text helpers: wrapping between words to a width, and the code page the
// canvas draws in.
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

const std::string NoImagesText =
    "No images found, please create folder /home/someone/.local/lib/sorvane/SorvaneBMP "
    "and place at least one stereographic grayscale image in 24 bit color bmp "
    "format. must be square ie.. 256X256 pixels";

// A font of uneven widths: 'W' and 'M' are wide, 'i' and 'l' narrow, everything else 7 pixels.
int UnevenWidth(std::string_view text)
{
    int width = 0;
    for (char ch : text)
        width += ch == 'W' || ch == 'M' ? 12 : ch == 'i' || ch == 'l' ? 3 : 7;
    return width;
}

std::string WithoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// Every line fits unless it is a single character; the text's characters stay as given, in order;
// no line could have taken more: the next line's first word after a break between words (unless
// that word is too wide for any line), the next character after a break inside a word (unless that
// break follows a '/').
void ExpectWrapped(const std::string& text, const MeasureText& measure, int width)
{
    SCOPED_TRACE("width " + std::to_string(width));
    const std::vector<std::string> lines = WrapText(text, measure, width);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(text));
    std::size_t position = 0; // where the next line starts in text
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        if (line.size() > 1) {
            EXPECT_LE(measure(line), width) << line;
        }
        position = text.find(line, position);
        ASSERT_NE(position, std::string::npos) << line;
        position += line.size();
        if (i + 1 == lines.size())
            break;
        if (text[position] == ' ') {
            // A word wider than a line starts a line of its own, broken there.
            const std::size_t next_start = text.find_first_not_of(' ', position);
            const std::string next_word = text.substr(next_start, text.find(' ', next_start) - next_start);
            if (measure(next_word) > width)
                continue;
            EXPECT_GT(measure(line + " " + next_word), width)
                << "\"" << next_word << "\" would fit on \"" << line << "\"";
        } else if (line.back() != '/') {
            EXPECT_GT(measure(line + text[position]), width)
                << "a word broken early after \"" << line << "\"";
        }
    }
}

// The no-images message with a long folder path that has no spaces, as -images may give.
const std::string LongPathText =
    "No images found, please create folder /home/someone/Pictures/depth-images-for-the-screen-saver/"
    "collections/2026/holidays/mountains-and-lakes/converted-with-the-tool/SorvaneBMP and place at "
    "least one stereographic grayscale image in 24 bit color bmp format.";

TEST(WrapText, BreaksMessagesBetweenWordsAndLongPathsAfterSlashesAtEveryWidth)
{
    for (const std::string& text : {NoImagesText, LongPathText})
        for (int width : {0, 1, 40, 100, 233, 400, 560, 1000, 1282, 5000})
            ExpectWrapped(text, UnevenWidth, width);
}

TEST(WrapText, MeasuresWithTheCanvasFont)
{
    Canvas canvas(FindRainFontFile());
    canvas.SetFontSize(10.0F);
    const MeasureText measure = [&](std::string_view text) { return canvas.TextWidth(text); };
    EXPECT_GT(measure(NoImagesText), 800);
    for (int width : {200, 560, 720}) {
        ExpectWrapped(NoImagesText, measure, width);
        ExpectWrapped(LongPathText, measure, width);
    }
}

TEST(WrapText, Cases)
{
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const auto chars = [](std::string_view text) { return static_cast<int>(text.size()); };
    const Case cases[] = {
        {"fits on one line", 100, {"fits on one line"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"a verylongwordindeed b", 5, {"a", "veryl", "ongwo", "rdind", "eed b"}},
        {"see /home/someone/Pictures/depth", 12, {"see", "/home/", "someone/", "Pictures/", "depth"}},
        {"/leadingslash", 5, {"/lead", "ingsl", "ash"}},
        {"ab", 0, {"a", "b"}},
        {"first\nsecond line", 100, {"first", "second line"}},
        {"para\n\nafter a blank", 100, {"para", "", "after a blank"}},
        {"two  spaces kept", 100, {"two  spaces kept"}},
        {"break  at double", 6, {"break", "at", "double"}},
        {"", 10, {""}},
        {"trailing ", 4, {"trai", "ling"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, chars, c.width), c.lines) << "\"" << c.text << "\" at " << c.width;
}

// A folder with letters outside ASCII is drawn in the canvas's code page, one byte a letter, and no
// line of a long path runs past the width, at the standard density and at twice it.
TEST(LayOutMessage, ConvertsOnceAndFitsLongPathsAtEveryScale)
{
    Canvas canvas(FindRainFontFile());
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        canvas.SetDensity(Density(scale));
        canvas.SetFontSize(10.0F);
        const MessageLines accented =
            LayOutMessage(canvas, "folder /home/ana/Im\xC3\xA1genes missing", 10000);
        ASSERT_EQ(accented.lines.size(), 1U);
        EXPECT_EQ(accented.lines[0], "folder /home/ana/Im\xE1genes missing");

        const int width = static_cast<int>(300 * scale);
        const MessageLines path = LayOutMessage(canvas, LongPathText, width);
        EXPECT_GT(path.lines.size(), 3U);
        for (const std::string& line : path.lines)
            EXPECT_LE(canvas.TextWidth(line), width) << line;
        EXPECT_LE(path.widest, width);
        EXPECT_EQ(path.line_height, canvas.LineHeight());
    }
}

TEST(Windows1252FromUtf8, KeepsWhatTheCodePageHoldsAndMarksTheRest)
{
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain ASCII /tmp/x", "plain ASCII /tmp/x"},
        {"\xC3\xBF\xC3\xB6.bmp", "\xFF\xF6.bmp"},   // y and o with diaeresis, Latin-1
        {"\xE2\x82\xAC \xE2\x80\x94", "\x80 \x97"}, // euro sign, em dash: the code page's 0x80..0x9F
        {"\xE6\x97\xA5\xF0\x9F\x98\x80", "??"},     // CJK and an emoji are not in it
        {"\xFF\xF6.bmp", "\xFF\xF6.bmp"},           // not UTF-8: bytes as they are
        {"\xC0\xAF", "\xC0\xAF"},                   // an overlong '/'
        {"\xC2\x81", "?"},                          // U+0081, a C1 control, is not in the code page
        {"cut \xE2\x82", "cut \xE2\x82"},           // a sequence cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252FromUtf8(c.utf8), c.bytes) << c.utf8;
}

} // namespace
} // namespace sorvane

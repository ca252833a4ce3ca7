// Which areas the X11 window shows after a frame: the cells the rain's text was drawn in, where the
// canvas's tiles would have the server copy ten times the pixels, and the canvas's own record where
// the whole picture changed or something other than text changed it.
#include "platform/canvas/Canvas.h"
#include "platform/x11/TextCells.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane {
namespace {

const Rect Whole{0, 0, 640, 480};

TEST(TextCells, ShowsTheCellsWithinTheCanvasOrElseWhatTheCanvasRecorded)
{
    const std::vector<Rect> tiles = {{0, 0, 32, 16}, {608, 464, 32, 16}};
    struct Case {
        const char* what;
        std::vector<Rect> cells;
        std::vector<Rect> canvas_changes;
        std::vector<Rect> shown;
    };
    const Case cases[] = {
        {"text in two cells", {{3, 2, 7, 11}, {620, 460, 9, 11}}, tiles, {{3, 2, 7, 11}, {620, 460, 9, 11}}},
        {"cells over the canvas's edges are cut to it",
         {{-4, -5, 7, 11}, {636, 475, 9, 11}},
         tiles,
         {{0, 0, 3, 6}, {636, 475, 4, 5}}},
        {"a cell wholly off the canvas is left out",
         {{3, 2, 7, 11}, {700, 2, 7, 11}},
         tiles,
         {{3, 2, 7, 11}}},
        {"the whole canvas changed (a new background)", {{3, 2, 7, 11}}, {Whole}, {Whole}},
        {"the canvas changed, but not by text", {}, tiles, tiles},
        {"nothing changed on the canvas (a space drawn clear)", {{3, 2, 7, 11}}, {}, {}},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        TextCells cells;
        for (const Rect& cell : c.cells)
            cells.Drawn(cell);
        EXPECT_EQ(cells.Take(c.canvas_changes, Whole), c.shown) << c.what;
    }
}

TEST(TextCells, EachFrameStartsANewRecord)
{
    TextCells cells;
    cells.Drawn({10, 10, 7, 11});
    EXPECT_EQ(cells.Take({{0, 0, 32, 32}}, Whole), (std::vector<Rect>{{10, 10, 7, 11}}));
    cells.Drawn({100, 100, 7, 11});
    EXPECT_EQ(cells.Take({{96, 96, 16, 16}}, Whole), (std::vector<Rect>{{100, 100, 7, 11}}))
        << "the first frame's cell is not shown again";
    EXPECT_EQ(cells.Take({{96, 96, 16, 16}}, Whole), (std::vector<Rect>{{96, 96, 16, 16}}))
        << "no text since: the canvas's record";
    cells.Drawn({3, 2, 7, 11});
    EXPECT_EQ(cells.Take({Whole}, Whole), (std::vector<Rect>{Whole}));
    EXPECT_EQ(cells.Take({{0, 0, 16, 16}}, Whole), (std::vector<Rect>{{0, 0, 16, 16}}))
        << "cells shown as part of a whole canvas are not kept";
}

// What the cells rest on: the canvas changes nothing outside the cell of a text (its advance
// across, its line height down, from the place given), whatever the glyph's overhang, at any size.
TEST(TextCells, TheCanvasDrawsNothingOutsideATextsCell)
{
    Canvas canvas(FindRainFontFile());
    canvas.Resize(160, 120);
    const std::uint32_t black = 0;
    for (const double scale : {1.0, 1.5, 2.0})
        for (const float points : {4.0F, 8.0F, 12.5F})
            for (const int mode : {Transparent, Opaque})
                for (const char* text : {"W", "g", "j", "@", "f", "\xff", "Ag_|"}) {
                    canvas.SetDensity(Density(scale));
                    canvas.SetBackground(Rgb(0, 0, 0));
                    canvas.SetTextColour(Rgb(255, 255, 255));
                    canvas.SetBkMode(mode);
                    canvas.SetFontSize(points);
                    canvas.TakeDirty();
                    canvas.TextOut(40, 30, text);
                    const Rect cell{40, 30, canvas.TextWidth(text), canvas.LineHeight()};
                    long inside = 0, outside = 0;
                    for (int y = 0; y < canvas.Height(); ++y)
                        for (int x = 0; x < canvas.Width(); ++x)
                            if (canvas.PixelAt(x, y) != black)
                                ++(cell.Contains(x, y) ? inside : outside);
                    EXPECT_EQ(outside, 0)
                        << '"' << text << "\" at " << points << " pt, scale " << scale << ", mode " << mode;
                    EXPECT_GT(inside, 0) << '"' << text << "\" at " << points << " pt, scale " << scale;
                    for (const Rect& changed : canvas.TakeDirty())
                        EXPECT_FALSE(Intersection(changed, cell).Empty())
                            << "a change recorded away from the cell";
                }
}

} // namespace
} // namespace sorvane

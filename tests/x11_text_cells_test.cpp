// Which areas the X11 window shows after a frame: the cells the rain's text was drawn in, where the
// canvas's tiles would have the server copy ten times the pixels, and the canvas's own record where
// the whole picture changed or something other than text changed it.
#include "platform/x11/TextCells.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane {
namespace {

const Rect Canvas{0, 0, 640, 480};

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
        {"the whole canvas changed (a new background)", {{3, 2, 7, 11}}, {Canvas}, {Canvas}},
        {"the canvas changed, but not by text", {}, tiles, tiles},
        {"nothing changed on the canvas (a space drawn clear)", {{3, 2, 7, 11}}, {}, {}},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        TextCells cells;
        for (const Rect& cell : c.cells)
            cells.Drawn(cell);
        EXPECT_EQ(cells.Take(c.canvas_changes, Canvas), c.shown) << c.what;
    }
}

TEST(TextCells, EachFrameStartsANewRecord)
{
    TextCells cells;
    cells.Drawn({10, 10, 7, 11});
    EXPECT_EQ(cells.Take({{0, 0, 32, 32}}, Canvas), (std::vector<Rect>{{10, 10, 7, 11}}));
    cells.Drawn({100, 100, 7, 11});
    EXPECT_EQ(cells.Take({{96, 96, 16, 16}}, Canvas), (std::vector<Rect>{{100, 100, 7, 11}}))
        << "the first frame's cell is not shown again";
    EXPECT_EQ(cells.Take({{96, 96, 16, 16}}, Canvas), (std::vector<Rect>{{96, 96, 16, 16}}))
        << "no text since: the canvas's record";
    cells.Drawn({3, 2, 7, 11});
    EXPECT_EQ(cells.Take({Canvas}, Canvas), (std::vector<Rect>{Canvas}));
    EXPECT_EQ(cells.Take({{0, 0, 16, 16}}, Canvas), (std::vector<Rect>{{0, 0, 16, 16}}))
        << "cells shown as part of a whole canvas are not kept";
}

} // namespace
} // namespace sorvane

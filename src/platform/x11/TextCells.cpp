#include "platform/x11/TextCells.h"

namespace sorvane {

std::vector<Rect> TextCells::Take(std::vector<Rect> canvas_changes, const Rect& canvas)
{
    std::vector<Rect> cells;
    cells.swap(cells_);
    const bool whole = canvas_changes.size() == 1 && canvas_changes.front() == canvas;
    if (canvas_changes.empty() || whole || cells.empty())
        return canvas_changes;
    std::vector<Rect> shown;
    shown.reserve(cells.size());
    for (const Rect& cell : cells)
        if (const Rect inside = Intersection(cell, canvas); !inside.Empty())
            shown.push_back(inside);
    return shown;
}

} // namespace sorvane

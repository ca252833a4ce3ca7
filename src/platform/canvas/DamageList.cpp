// The damage list: areas as added, and past their limit the tiles that hold them.
#include "platform/canvas/DamageList.h"

#include <algorithm>
#include <cstring>

namespace sorvane {

namespace {

constexpr int TileShift = 4;
constexpr int TileSize = 1 << TileShift;

// The first marked tile from column on, or end: most of a row's tiles are unmarked, so they are
// passed over eight at a time.
int NextMarked(const std::uint8_t* tiles, int column, int end)
{
    while (column + 8 <= end) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, tiles + column, sizeof(eight));
        if (eight != 0)
            break;
        column += 8;
    }
    while (column < end && tiles[column] == 0)
        ++column;
    return column;
}

} // namespace

void DamageList::Resize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    tiles_across_ = (width_ + TileSize - 1) >> TileShift;
    tiles_down_ = (height_ + TileSize - 1) >> TileShift;
    tiles_.clear();
    tiled_ = false;
    Forget();
}

void DamageList::Add(const Rect& area)
{
    const Rect clipped = Intersection(area, Rect{0, 0, width_, height_});
    if (all_ || clipped.Empty())
        return;
    if (tiled_) {
        MarkTiles(clipped);
        return;
    }
    if (areas_.size() < MostAreas) {
        areas_.push_back(clipped);
        return;
    }
    tiles_.resize(static_cast<std::size_t>(tiles_across_) * tiles_down_);
    tiled_ = true;
    for (const Rect& kept : areas_)
        MarkTiles(kept);
    areas_.clear();
    MarkTiles(clipped);
}

void DamageList::Add(std::span<const Rect> areas)
{
    for (const Rect& area : areas)
        Add(area);
}

void DamageList::AddAll() { all_ = width_ > 0 && height_ > 0; }

void DamageList::MarkTiles(const Rect& clipped)
{
    const int first_column = clipped.x >> TileShift;
    const int last_column = static_cast<int>(clipped.Right() - 1) >> TileShift;
    const int first_row = clipped.y >> TileShift;
    const int last_row = static_cast<int>(clipped.Bottom() - 1) >> TileShift;
    for (int row = first_row; row <= last_row; ++row) {
        std::uint8_t* tiles = tiles_.data() + static_cast<std::size_t>(row) * tiles_across_;
        std::fill(tiles + first_column, tiles + last_column + 1, std::uint8_t{1});
    }
}

std::vector<Rect> DamageList::Take()
{
    std::vector<Rect> rects;
    if (all_)
        rects.push_back({0, 0, width_, height_});
    else if (tiled_)
        rects = TakeTiles();
    else
        // Copied rather than moved out, so that the list keeps its room for the next frame's.
        rects.assign(areas_.begin(), areas_.end());
    Forget();
    return rects;
}

std::vector<Rect> DamageList::TakeTiles()
{
    // Runs of marked tiles per tile row; a run that exactly continues one from the row above
    // extends that rectangle downwards.
    std::vector<Rect> rects;
    std::vector<std::size_t> open;
    std::vector<std::size_t> next_open;
    for (int row = 0; row < tiles_down_; ++row) {
        const std::uint8_t* tiles = tiles_.data() + static_cast<std::size_t>(row) * tiles_across_;
        const int top = row << TileShift;
        const int bottom = std::min(top + TileSize, height_);
        next_open.clear();
        for (int column = NextMarked(tiles, 0, tiles_across_); column < tiles_across_;
             column = NextMarked(tiles, column, tiles_across_)) {
            const int first = column;
            while (column < tiles_across_ && tiles[column] != 0)
                ++column;
            const int left = first << TileShift;
            const int right = std::min(column << TileShift, width_);
            const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t index) {
                return rects[index].x == left && rects[index].width == right - left;
            });
            if (above != open.end()) {
                rects[*above].height = bottom - rects[*above].y;
                next_open.push_back(*above);
            } else {
                rects.push_back({left, top, right - left, bottom - top});
                next_open.push_back(rects.size() - 1);
            }
        }
        open.swap(next_open);
    }
    return rects;
}

void DamageList::Forget()
{
    if (tiled_)
        std::fill(tiles_.begin(), tiles_.end(), std::uint8_t{0});
    tiled_ = false;
    all_ = false;
    areas_.clear();
}

} // namespace sorvane

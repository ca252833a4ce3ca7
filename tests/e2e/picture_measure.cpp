// Measures a screenshot (a PNG) for the end-to-end checks of size and sharpness, which must come
// from the picture itself rather than from the code. Prints, for the whole picture or an area of
// it, over the pixels of one kind (--green: the rain's, green above red and blue by more than 20
// and above 40, the default; --light: a message's light gray text on black, every channel above
// 120; --dark: a message box's dark text on its light face, every channel below 80):
//   lit N                 how many
//   marks N               how many separate marks they make (8-connected), of 4 pixels or more;
//                         with --join D, marks less than D pixels apart count as one (a letter
//                         and its accent or dot), so that where characters stand further apart
//                         than D each mark is one character
//   mark_height M T       the median and the 90th percentile of the marks' heights
//   heights H:N ...       how many marks there are of each height H
//   extent L T R B        the box that holds them
//   uniform_blocks U V    of the V aligned 2 x 2 blocks holding a lit pixel, how many are one colour
//                         throughout: all of them in a picture drawn at half size and doubled
//   steep_marks S M       of the M marks (4 pixels or more, before any joining), how many hold a step
//                         between neighbouring pixels of at least 90 % of their brightest pixel's
//                         value (the brightest channel): nearly all where the marks were drawn for
//                         the picture's own pixels, few where a smaller drawing was enlarged with
//                         filtering by a fractional factor, which spreads every edge over more than
//                         one pixel
// Usage: picture_measure [--green|--light|--dark] [--join D] FILE.png [WxH+X+Y]
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Area {
    int width = 0, height = 0, x = 0, y = 0;
};

} // namespace

int main(int argc, char** argv)
{
    enum class Kind { Green, Light, Dark } kind = Kind::Green;
    int join = 0;
    while (argc > 1 && argv[1][0] == '-') {
        if (std::strcmp(argv[1], "--join") == 0 && argc > 2) {
            join = std::atoi(argv[2]);
            --argc;
            ++argv;
        } else {
            kind = std::strcmp(argv[1], "--light") == 0  ? Kind::Light
                   : std::strcmp(argv[1], "--dark") == 0 ? Kind::Dark
                                                         : Kind::Green;
        }
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: picture_measure [--green|--light|--dark] [--join D] FILE.png [WxH+X+Y]\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load(argv[1], &width, &height, &channels, 3);
    if (!rgb) {
        std::fprintf(stderr, "picture_measure: cannot read %s\n", argv[1]);
        return 1;
    }
    Area area{width, height, 0, 0};
    if (argc == 3 && std::sscanf(argv[2], "%dx%d+%d+%d", &area.width, &area.height, &area.x, &area.y) != 4) {
        std::fprintf(stderr, "picture_measure: the area is WxH+X+Y, not %s\n", argv[2]);
        return 2;
    }
    area.x = std::clamp(area.x, 0, width);
    area.y = std::clamp(area.y, 0, height);
    area.width = std::clamp(area.width, 0, width - area.x);
    area.height = std::clamp(area.height, 0, height - area.y);
    const auto pixel = [&](int x, int y) { return rgb + (static_cast<std::size_t>(y) * width + x) * 3; };
    const auto lit = [&](int x, int y) {
        const stbi_uc* p = pixel(x, y);
        switch (kind) {
        case Kind::Light:
            return p[0] > 120 && p[1] > 120 && p[2] > 120;
        case Kind::Dark:
            return p[0] < 80 && p[1] < 80 && p[2] < 80;
        default:
            return p[1] > 40 && p[1] > p[0] + 20 && p[1] > p[2] + 20;
        }
    };

    long count = 0;
    int left = area.width, top = area.height, right = -1, bottom = -1;
    // Marks by union-find over the area's pixels, each with the rows it spans.
    const auto index = [&](int x, int y) {
        return static_cast<std::size_t>(y - area.y) * area.width + (x - area.x);
    };
    std::vector<std::size_t> parent(static_cast<std::size_t>(area.width) * area.height);
    std::vector<char> is_lit(parent.size(), 0);
    const auto find = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const std::size_t i = index(x, y);
            parent[i] = i;
            if (!lit(x, y))
                continue;
            is_lit[i] = 1;
            ++count;
            left = std::min(left, x - area.x);
            right = std::max(right, x - area.x);
            top = std::min(top, y - area.y);
            bottom = std::max(bottom, y - area.y);
            // The neighbours already seen: left, and the three above.
            for (const auto& [dx, dy] :
                 {std::pair{-1, 0}, std::pair{-1, -1}, std::pair{0, -1}, std::pair{1, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= area.x && nx < area.x + area.width && ny >= area.y && is_lit[index(nx, ny)])
                    parent[find(index(nx, ny))] = find(i);
            }
        }
    }
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        long pixels = 0;
    };
    std::vector<Box> boxes(parent.size());
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!is_lit[index(x, y)])
                continue;
            Box& box = boxes[find(index(x, y))];
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.pixels;
        }
    }
    std::vector<Box> marks;
    for (const Box& box : boxes)
        if (box.pixels > 0)
            marks.push_back(box);
    const auto brightness = [&](int x, int y) {
        const stbi_uc* p = pixel(x, y);
        return static_cast<int>(std::max({p[0], p[1], p[2]}));
    };
    long steep = 0, measured = 0;
    for (const Box& mark : marks) {
        if (mark.pixels < 4)
            continue;
        ++measured;
        int brightest = 0, steepest = 0;
        const int right_end = std::min(mark.right + 1, area.x + area.width - 1);
        const int bottom_end = std::min(mark.bottom + 1, area.y + area.height - 1);
        for (int y = std::max(mark.top - 1, area.y); y <= bottom_end; ++y) {
            for (int x = std::max(mark.left - 1, area.x); x <= right_end; ++x) {
                brightest = std::max(brightest, brightness(x, y));
                if (x < right_end)
                    steepest = std::max(steepest, std::abs(brightness(x + 1, y) - brightness(x, y)));
                if (y < bottom_end)
                    steepest = std::max(steepest, std::abs(brightness(x, y + 1) - brightness(x, y)));
            }
        }
        steep += brightest > 0 && steepest * 10 >= brightest * 9;
    }
    // Marks that lie closer than the join distance become one, until none do.
    for (bool joined = join > 0; joined;) {
        joined = false;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            for (std::size_t k = i + 1; k < marks.size(); ++k) {
                Box& a = marks[i];
                const Box& b = marks[k];
                const int gap_x = std::max(a.left, b.left) - std::min(a.right, b.right);
                const int gap_y = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
                if (gap_x >= join || gap_y >= join)
                    continue;
                a = Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom), a.pixels + b.pixels};
                marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(k));
                joined = true;
                --k;
            }
        }
    }
    std::vector<int> heights;
    for (const Box& mark : marks)
        if (mark.pixels >= 4)
            heights.push_back(mark.bottom - mark.top + 1);
    long uniform = 0, blocks = 0;
    for (int y = area.y; y + 1 < area.y + area.height; y += 2) {
        for (int x = area.x; x + 1 < area.x + area.width; x += 2) {
            if (!lit(x, y) && !lit(x + 1, y) && !lit(x, y + 1) && !lit(x + 1, y + 1))
                continue;
            ++blocks;
            const stbi_uc* a = pixel(x, y);
            uniform += std::equal(a, a + 3, pixel(x + 1, y)) && std::equal(a, a + 3, pixel(x, y + 1)) &&
                       std::equal(a, a + 3, pixel(x + 1, y + 1));
        }
    }
    std::sort(heights.begin(), heights.end());
    const auto percentile = [&](double share) {
        return heights.empty()
                   ? 0
                   : heights[std::min(heights.size() - 1,
                                      static_cast<std::size_t>(share * static_cast<double>(heights.size())))];
    };
    std::printf("lit %ld\nmarks %zu\nmark_height %d %d\nextent %d %d %d %d\nuniform_blocks %ld %ld\n"
                "steep_marks %ld %ld\n",
                count, heights.size(), percentile(0.5), percentile(0.9), right < 0 ? 0 : left,
                right < 0 ? 0 : top, right + 1, bottom + 1, uniform, blocks, steep, measured);
    std::printf("heights");
    for (std::size_t i = 0; i < heights.size();) {
        std::size_t same = i;
        while (same < heights.size() && heights[same] == heights[i])
            ++same;
        std::printf(" %d:%zu", heights[i], same - i);
        i = same;
    }
    std::printf("\n");
    stbi_image_free(rgb);
    return 0;
}

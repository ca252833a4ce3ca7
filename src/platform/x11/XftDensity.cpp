// The X11 desktop's density read from the Xft.dpi resource.
#include "platform/x11/XftDensity.h"

#include "common/Density.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sorvane {

namespace {

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<double> ScaleFromXResources(std::string_view resources)
{
    std::optional<double> scale;
    while (!resources.empty()) {
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        const std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi")
            continue;
        const std::string_view value = Trim(line.substr(colon + 1));
        double dpi = 0;
        const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        // Like Xlib's own lookup, the last line for a name counts.
        if (error == std::errc() && stop == value.data() + value.size() && std::isfinite(dpi) && dpi > 0)
            scale = Density::OfDpi(dpi).Scale();
        else
            scale.reset();
    }
    return scale;
}

} // namespace sorvane

// The display density a user gives on the command line, for desktops that tell none (or wrongly).
#include "app/Main.h"

#include "common/Density.h"

#include <charconv>
#include <cmath>

namespace sorvane {

namespace {

std::string ScaleUsage(const std::string& option)
{
    return option + " takes " + ScaleRangeText() + " (the display's density over 96 dpi), as in " + option +
           " 2";
}

} // namespace

std::optional<double> ParseScale(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value < SmallestScale || value > LargestScale)
        return std::nullopt;
    return value;
}

ScaleRequest ReadScaleRequest(const std::vector<std::string>& arguments)
{
    ScaleRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "-scale" && arguments[i] != "--scale")
            continue;
        if (i + 1 >= arguments.size()) {
            request.scale.reset();
            request.error = ScaleUsage(arguments[i]);
            return request;
        }
        request.scale = ParseScale(arguments[i + 1]);
        if (!request.scale) {
            request.error = "\"" + arguments[i + 1] + "\" is not a scale: " + ScaleUsage(arguments[i]);
            return request;
        }
        ++i;
    }
    return request;
}

} // namespace sorvane

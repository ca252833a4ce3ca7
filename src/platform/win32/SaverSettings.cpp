// The settings' plain rules.
#include "platform/win32/SaverSettings.h"

#include <algorithm>
#include <cctype>

namespace sorvane {

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool IsDefaultStereoPath(std::string_view stereo_path)
{
    const std::string_view path = TrimBlanks(stereo_path);
    const std::string_view name = DefaultStereoPath;
    return path.empty() || std::equal(path.begin(), path.end(), name.begin(), name.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace sorvane

// The user's cache folder, as XDG_CACHE_HOME or HOME names it.
#include "platform/posix/UserCache.h"

#include <cstdlib>

namespace sorvane {

std::string UserCacheFile(const std::string& name)
{
    // The base directory rules: a relative value is to be ignored.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/sorvane/" + name;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/sorvane/" + name;
    return "";
}

} // namespace sorvane

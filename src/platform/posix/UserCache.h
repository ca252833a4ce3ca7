// Where the saver keeps what it could make again but would rather not, from one run to the next.
#pragma once

#include <string>

namespace sorvane {

// NAME in the saver's folder of the user's cache: $XDG_CACHE_HOME/sorvane/NAME where that
// variable holds an absolute path, else $HOME/.cache/sorvane/NAME; empty where neither is known.
// The folder need not exist yet.
std::string UserCacheFile(const std::string& name);

} // namespace sorvane

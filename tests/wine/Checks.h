// The one tally of the Wine checks programs: each failed check prints a line, and the program's
// exit code says whether any failed.
#pragma once

#include <cstdio>
#include <string>

namespace checks {

inline int failures = 0;

inline void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    }
}

} // namespace checks

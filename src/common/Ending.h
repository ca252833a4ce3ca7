// How the program ends. The click handler and the no-images path end the program "at once";
// that is modelled as an exception that unwinds to main, so that tests and the headless renderer
// can run the real loop and still finish.
#pragma once

#include <stdexcept>
#include <string>

namespace sorvane {

inline constexpr int ExitClean = 0;
inline constexpr int ExitRunTimeError = 1;
inline constexpr int ExitNoImages = 2;

struct ProgramEnd {
    int exit_code = ExitClean;
};

// A failure that stops the program with a message for the user and exit code 1.
class RunTimeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace sorvane

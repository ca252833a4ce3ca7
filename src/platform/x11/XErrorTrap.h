// The process's one X error handler, and a trap that counts the errors of requests that may fail.
#pragma once

#include <X11/Xlib.h>

namespace sorvane {

// Xlib has one error handler for the process, and its default prints the error and exits. Ours
// counts errors while a trap lives, swallows those that the claim given here takes as its own,
// and sends the rest where they always went. Installed once, before the display is opened; a
// later claim replaces the earlier one.
void ClaimXErrors(bool (*claim)(const XErrorEvent& error));

// While one lives, errors of the display are counted here instead of ending the program: for a
// request that may fail and has a way round (shared memory that a server cannot map).
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // True when a request made since the trap was set failed; waits for the server's answers.
    bool Caught();

  private:
    Display* display_;
};

} // namespace sorvane

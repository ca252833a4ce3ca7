// The process's one X error handler, and a trap that counts the errors of requests that may fail.
#include "platform/x11/XErrorTrap.h"

namespace sorvane {

namespace {

struct XErrors {
    bool installed = false;
    XErrorHandler previous = nullptr;
    bool (*claim)(const XErrorEvent&) = nullptr;
    int trapping = 0; // traps alive
    bool trapped = false;
};
XErrors x_errors;

int NoteXError(Display* display, XErrorEvent* error)
{
    if (x_errors.trapping > 0) {
        x_errors.trapped = true;
        return 0;
    }
    if (x_errors.claim && x_errors.claim(*error))
        return 0;
    return x_errors.previous ? x_errors.previous(display, error) : 0;
}

void InstallErrorHandler()
{
    if (!x_errors.installed) {
        x_errors.previous = XSetErrorHandler(NoteXError);
        x_errors.installed = true;
    }
}

} // namespace

void ClaimXErrors(bool (*claim)(const XErrorEvent& error))
{
    InstallErrorHandler();
    x_errors.claim = claim;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    InstallErrorHandler();
    XSync(display_, False);
    if (x_errors.trapping++ == 0)
        x_errors.trapped = false;
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    --x_errors.trapping;
}

bool XErrorTrap::Caught()
{
    XSync(display_, False);
    return x_errors.trapped;
}

} // namespace sorvane

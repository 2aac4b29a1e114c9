// Makes Xlib usable from a test process before JUCE opens a display: thread support, and an
// error handler that ignores errors. JUCE installs such a handler only inside a JUCEApplication;
// Xlib's default one exits the process on the harmless BadAtom / BadMatch errors that JUCE's window
// code triggers under a bare X server without a window manager. Kept in a file of its own because
// Xlib's macros clash with JUCE's names. Runs from a static initialiser, before main.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct XDisplaySupport
{
    XDisplaySupport()
    {
        XInitThreads();
        XSetErrorHandler (ignoreXError);
    }
};

const XDisplaySupport xDisplaySupport;
} // namespace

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

namespace zeltest
{
// Xlib reads events into its own queue whenever it waits for a reply, and JUCE's loop only
// looks at that queue when the connection's socket becomes readable. An event the server sent
// during such a round trip (a window's focus arrival, typically) then waits until some later
// traffic wakes the loop. Sending the window a harmless client message from a second connection
// makes the socket readable, so the loop handles everything that is queued.
void sendWakeEvent (unsigned long window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (display, "ZEL_TEST_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (display, (Window) window, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
}

// Moves the X server's own pointer to (x, y) of the screen, from a second connection, and waits
// until the server has done it. Negative coordinates count from the right and bottom edges.
void warpPointer (int x, int y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const int screen = DefaultScreen (display);
    if (x < 0)
        x += DisplayWidth (display, screen);
    if (y < 0)
        y += DisplayHeight (display, screen);
    XWarpPointer (display, None, RootWindow (display, screen), 0, 0, 0, 0, x, y);
    XSync (display, False);
    XCloseDisplay (display);
}

bool serverPointerPosition (int& x, int& y)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned int mask = 0;
    const bool ok =
        XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &winX, &winY, &mask);
    XCloseDisplay (display);
    return ok;
}
} // namespace zeltest

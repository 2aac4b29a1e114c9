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
} // namespace zeltest

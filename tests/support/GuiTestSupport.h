#pragma once
// Helpers for component tests: paint a component into an image and read its pixels, send key
// presses and mouse clicks directly (no display needed), save PNG snapshots for a person to look
// at, and, under an X server, put a component on the desktop and give it the keyboard focus.
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zeltest
{
/** Paints the component and its children into a new ARGB image of its size (scale 1), without a
    display. A component of zero size gives an invalid image. */
juce::Image paintToImage (juce::Component& component);

/** The colour of one pixel (transparent black outside the image). */
juce::Colour pixelAt (const juce::Image& image, int x, int y);

/** Writes the image as snapshotDir()/<name>.png and returns the file (empty on failure). */
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);

/** Offers the key to target's keyPressed and then to its parents, as the window would, until one
    consumes it. Returns whether one did. Safe when a handler deletes the component. */
bool sendKey (juce::Component& target, const juce::KeyPress& key);

/** Shorthand for a key code with modifiers (juce::ModifierKeys::shiftModifier etc.). */
juce::KeyPress key (int keyCode, int modifierFlags = 0);

/** A mouse event on component at pos (the component's own coordinates), from the main mouse
    source, for calling mouseDown / mouseUp / mouseDrag directly. */
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> pos,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int numberOfClicks = 1);

/** Sends mouseDown and mouseUp to the component that root shows at pos (root's coordinates),
    honouring hit tests and setInterceptsMouseClicks. Returns the component that got the click, or
    null when pos is outside root (compare it only: the click may have deleted it). The root itself
    need not be visible. Buttons do not take clicks this way without a real pointer: use
    clickButton. */
juce::Component* clickAt (juce::Component& root, juce::Point<int> pos);

/** Clicks a button as a user would (Button::triggerClick) and runs the message loop until the
    click has been delivered. Returns false when it was not within timeoutMs. The button may be
    deleted by its own click. */
bool clickButton (juce::Button& button, int timeoutMs = 2000);

/** Hands the window's peer an event from the main mouse at pos (the window's coordinates), with
    the left button held or not, stamped timeMs: what the window receives from the system. */
void sendPointer (juce::ComponentPeer& peer, juce::Point<float> pos, bool leftButtonDown, juce::int64 timeMs);

/** True when an X display is reachable (DISPLAY set and the desktop has a display). */
bool haveDisplay();

/** True when the run expects a display (ZEL_REQUIRE_DISPLAY=1, as scripts/test.sh sets it, or
    CI=true): a case that needs one then fails without it instead of being skipped. */
bool displayRequired();

/** Moves the X server's own pointer to (x, y) of the screen; negative values count from the right
    and bottom edges. */
void warpPointer (int x, int y);

/** Where the X server's own pointer is, in screen pixels ((-1, -1) when no server answers). */
juce::Point<int> serverPointer();

/** Puts a component on the desktop as a top-level (opaque) window while it lives, and waits until the
    window is shown; the server's pointer is kept out of the way (the screen's bottom-right corner),
    so no crossing event of the real pointer mixes with the events a case sends. Needs an X server
    (see haveDisplay). */
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& content, int timeoutMs = 3000);
    ~DesktopWindow();

    /** The window is on screen. */
    bool isShowing() const;

private:
    juce::Component::SafePointer<juce::Component> content;
    JUCE_DECLARE_NON_COPYABLE (DesktopWindow)
};

/** Asks for the keyboard focus for component (which must be showing on the desktop) until it has
    it or timeoutMs passed; returns whether it has it. */
bool grabFocusAndWait (juce::Component& component, int timeoutMs = 3000);

/** Makes the message loop handle every X event already queued for the component's window (Xlib
    may hold events it read during a round trip until the socket wakes again), then pumps. */
void flushWindowEvents (juce::Component& component);
} // namespace zeltest

/** Skips the current test when no X display is reachable, unless a display is expected
    (displayRequired): then the case fails. */
#define ZELTEST_REQUIRE_DISPLAY()                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (!zeltest::haveDisplay())                                                                         \
        {                                                                                                    \
            if (zeltest::displayRequired())                                                                  \
                GTEST_FAIL() << "needs an X display, and one is expected (ZEL_REQUIRE_DISPLAY=1 or CI=true)" \
                             << " but DISPLAY is not set or not reachable";                                  \
            GTEST_SKIP() << "needs an X display (DISPLAY is not set or not reachable)";                      \
        }                                                                                                    \
    } while (false)

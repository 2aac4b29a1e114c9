#include "GuiTestSupport.h"

#include <cstdlib>

namespace zeltest
{
juce::Image paintToImage (juce::Component& component)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    if (!image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return juce::Colours::transparentBlack;
    return image.getPixelAt (x, y);
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    if (!image.isValid())
        return {};
    auto file = snapshotDir().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return {};
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, out))
        return {};
    out.flush();
    return file;
}

bool sendKey (juce::Component& target, const juce::KeyPress& keyPress)
{
    juce::Component::SafePointer<juce::Component> current (&target);
    while (current != nullptr)
    {
        juce::Component::SafePointer<juce::Component> parent (current->getParentComponent());
        if (current->keyPressed (keyPress))
            return true;
        current = parent;
    }
    return false;
}

juce::KeyPress key (int keyCode, int modifierFlags)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys (modifierFlags), 0);
}

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> pos, juce::ModifierKeys mods,
                                 int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, pos, now, numberOfClicks, false);
}

juce::Component* clickAt (juce::Component& root, juce::Point<int> pos)
{
    if (!root.getLocalBounds().contains (pos))
        return nullptr;

    // The root itself need not be visible (a test's parent often is not): search its children.
    juce::Component* target = nullptr;
    for (int i = root.getNumChildComponents(); --i >= 0 && target == nullptr;)
    {
        auto* child = root.getChildComponent (i);
        target = child->getComponentAt (child->getLocalPoint (&root, pos));
    }
    if (target == nullptr)
        target = &root;

    const auto local = target->getLocalPoint (&root, pos).toFloat();
    juce::Component::SafePointer<juce::Component> safe (target);
    target->mouseDown (makeMouseEvent (*target, local));
    if (safe != nullptr)
        target->mouseUp (makeMouseEvent (*target, local, juce::ModifierKeys()));
    return target;
}

namespace
{
struct ClickWatcher : juce::Button::Listener
{
    bool clicked = false;
    void buttonClicked (juce::Button*) override { clicked = true; }
};
} // namespace

bool clickButton (juce::Button& button, int timeoutMs)
{
    // This watcher is added last, so it hears the click after the button's own listeners; a
    // button deleted by its click has delivered it.
    ClickWatcher watcher;
    juce::Component::SafePointer<juce::Button> safe (&button);
    button.addListener (&watcher);
    button.triggerClick();
    const bool done = runUntil ([&] { return safe == nullptr || watcher.clicked; }, timeoutMs);
    if (safe != nullptr)
        safe->removeListener (&watcher);
    return done;
}

bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool serverPointerPosition (int& x, int& y); // XDisplaySupport.cpp (Xlib's names clash with JUCE's)

juce::Point<int> serverPointer()
{
    int x = 0, y = 0;
    return serverPointerPosition (x, y) ? juce::Point<int> (x, y) : juce::Point<int> (-1, -1);
}

bool displayRequired()
{
    const auto isSet = [] (const char* name, const char* value)
    {
        const char* v = std::getenv (name);
        return v != nullptr && juce::String (v).equalsIgnoreCase (value);
    };
    return isSet ("ZEL_REQUIRE_DISPLAY", "1") || isSet ("CI", "true");
}

DesktopWindow::DesktopWindow (juce::Component& c, int timeoutMs) : content (&c)
{
    // The cases move the pointer through the window's peer. The server's own pointer (at the
    // centre of a fresh screen) would lie inside most windows, and its crossing event when the
    // window maps, handled late on a busy machine, reaches the window as a move with no button
    // held: an injected drag or press would end there. It waits in the screen's bottom-right
    // corner, where no case puts a window.
    warpPointer (-1, -1);
    c.setOpaque (true);
    c.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    c.setVisible (true);
    c.toFront (true);
    runUntil ([this] { return isShowing(); }, timeoutMs);
    pumpFor (50); // let the window manager side (map, expose) settle
}

DesktopWindow::~DesktopWindow()
{
    if (content != nullptr && content->isOnDesktop())
        content->removeFromDesktop();
}

bool DesktopWindow::isShowing() const
{
    return content != nullptr && content->isOnDesktop() && content->isShowing() &&
           content->getPeer() != nullptr;
}

void sendWakeEvent (unsigned long window); // XDisplaySupport.cpp (Xlib's names clash with JUCE's)

void sendPointer (juce::ComponentPeer& peer, juce::Point<float> pos, bool leftButtonDown, juce::int64 timeMs)
{
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos,
                           leftButtonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, timeMs);
}

void flushWindowEvents (juce::Component& component)
{
    if (auto* peer = component.getPeer())
    {
        sendWakeEvent ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle());
        pumpFor (30);
    }
}

bool grabFocusAndWait (juce::Component& component, int timeoutMs)
{
    juce::Component::SafePointer<juce::Component> safe (&component);
    const auto holdsFocus = [&] { return safe != nullptr && safe->hasKeyboardFocus (false); };
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // Wait first until the X server has given the window its input focus: the peer's own focus
    // arrival moves the component focus, and on a busy machine it can come long after the window
    // is shown. Only then does a component focus taken here stay put.
    const auto peerFocused = [&]
    {
        auto* peer = safe != nullptr ? safe->getPeer() : nullptr;
        return peer != nullptr && peer->isFocused();
    };
    if (runUntil (peerFocused, timeoutMs))
        flushWindowEvents (*safe);
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (safe == nullptr)
            return false;
        if (!holdsFocus())
            safe->grabKeyboardFocus();
        // A new window's focus arrives from the X server a little later and may move the focus
        // once more: the focus counts as taken when it has stayed for a moment.
        if (runUntil (holdsFocus, 20))
        {
            pumpFor (60);
            if (safe != nullptr)
                flushWindowEvents (*safe);
            if (holdsFocus())
                return true;
        }
    }
    return holdsFocus();
}
} // namespace zeltest

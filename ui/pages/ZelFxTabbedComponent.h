#pragma once
// ZelFxTabbedComponent: the tab set in which the desktop view shows the exciter page and the five
// effect pages. A framework tabbed component whose every tab button carries a small lamp in front
// of its text; the owner switches each lamp on (red: the effect unit runs) or off (dark red).
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelFxTabbedComponent : public juce::TabbedComponent
{
public:
    /** The lamp of one tab button, 10 pixels wide; off when made. */
    class CustomTabButton : public juce::Component
    {
    public:
        static constexpr juce::uint32 onColour = 0xffff0000, offColour = 0xff8b0000;

        CustomTabButton() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;

        bool lampOn = false;
    };

    explicit ZelFxTabbedComponent (juce::TabbedButtonBar::Orientation orientation);

    /** Switches the lamp of tab tabIndex; repaints only on a change. An index without a tab (or a
        tab without a lamp) does nothing. */
    void setTabIndicator (int tabIndex, bool on);
    /** The lamp state of tab tabIndex; false for a tab without a lamp or an index without a tab. */
    bool getTabIndicator (int tabIndex) const;

protected:
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

private:
    CustomTabButton* lampOf (int tabIndex) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelFxTabbedComponent)
};

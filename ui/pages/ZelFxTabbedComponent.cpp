/*
 * Gives every tab a lamp by overriding the factory method the framework calls for each new tab,
 * and keeps the lamp as the button's extra component. No separate lamp list exists: lampOf() looks
 * the lamp up through the tab bar on each call, so an index means the tab's current position.
 */
#include "ui/pages/ZelFxTabbedComponent.h"

void ZelFxTabbedComponent::CustomTabButton::paint (juce::Graphics& g)
{
    // A 2-pixel margin left and right and 3 pixels above and below show the tab button behind.
    g.setColour (juce::Colour (lampOn ? onColour : offColour));
    g.fillRect (2, 3, getWidth() - 4, getHeight() - 6);
}

ZelFxTabbedComponent::ZelFxTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

juce::TabBarButton* ZelFxTabbedComponent::createTabButton (const juce::String& tabName, int)
{
    auto* button = new juce::TabBarButton (tabName, getTabbedButtonBar());
    auto* lamp = new CustomTabButton();
    lamp->setBounds (0, 0, 10, 30);
    button->setExtraComponent (lamp, juce::TabBarButton::beforeText); // the button owns it
    return button;
}

ZelFxTabbedComponent::CustomTabButton* ZelFxTabbedComponent::lampOf (int tabIndex) const
{
    // An index out of range gives no button, and the cast turns a missing or foreign extra
    // component into null as well.
    if (auto* button = getTabbedButtonBar().getTabButton (tabIndex))
        return dynamic_cast<CustomTabButton*> (button->getExtraComponent());
    return nullptr;
}

void ZelFxTabbedComponent::setTabIndicator (int tabIndex, bool on)
{
    auto* lamp = lampOf (tabIndex);
    if (lamp == nullptr || lamp->lampOn == on)
        return;
    lamp->lampOn = on;
    lamp->repaint();
}

bool ZelFxTabbedComponent::getTabIndicator (int tabIndex) const
{
    const auto* lamp = lampOf (tabIndex);
    return lamp != nullptr && lamp->lampOn;
}

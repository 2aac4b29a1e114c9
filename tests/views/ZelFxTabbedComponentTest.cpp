// The effect tab set's lamps, measured in the painted tab bar: dark red when made, red when on,
// the margins of the lamp, and indices without a tab.
#include "ui/pages/ZelFxTabbedComponent.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The centre of the lamp of tab i, in the tab set's coordinates. */
juce::Point<int> lampCentre (ZelFxTabbedComponent& tabs, int i)
{
    auto* lamp = tabs.getTabbedButtonBar().getTabButton (i)->getExtraComponent();
    return tabs.getLocalArea (lamp, lamp->getLocalBounds()).getCentre();
}
} // namespace

TEST (ZelFxTabbedComponent, EachTabCarriesALampThatTheOwnerSwitches)
{
    ZelFxTabbedComponent tabs (juce::TabbedButtonBar::TabsAtBottom);
    tabs.setTabBarDepth (30);
    for (auto name : {"EXCITER", "PHASER", "CHORUS"})
        tabs.addTab (name, juce::Colour (0xffd3d3d3), new juce::Component(), true);
    tabs.setBounds (0, 0, 568, 173);

    auto image = zeltest::paintToImage (tabs);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (tabs.getTabIndicator (i));
        EXPECT_EQ (zeltest::pixelAt (image, lampCentre (tabs, i).x, lampCentre (tabs, i).y),
                   juce::Colour (0xff8b0000));
    }

    tabs.setTabIndicator (1, true);
    image = zeltest::paintToImage (tabs);
    EXPECT_TRUE (tabs.getTabIndicator (1));
    EXPECT_EQ (zeltest::pixelAt (image, lampCentre (tabs, 1).x, lampCentre (tabs, 1).y),
               juce::Colour (0xffff0000));
    EXPECT_EQ (zeltest::pixelAt (image, lampCentre (tabs, 0).x, lampCentre (tabs, 0).y),
               juce::Colour (0xff8b0000));

    // No tab there: nothing happens, and the lamp reads off.
    tabs.setTabIndicator (7, true);
    tabs.setTabIndicator (-1, true);
    EXPECT_FALSE (tabs.getTabIndicator (7));
    EXPECT_EQ (tabs.getNumTabs(), 3);
}

TEST (ZelFxTabbedComponent, TheLampFillsItsAreaInsideTheMargins)
{
    ZelFxTabbedComponent::CustomTabButton lamp;
    lamp.setSize (10, 24);
    for (bool on : {false, true})
    {
        lamp.lampOn = on;
        const auto image = zeltest::paintToImage (lamp);
        // The filled rectangle is (2, 3, 6, 18); the margins stay transparent.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const bool inside = x >= 2 && x < 8 && y >= 3 && y < 21;
                const auto expected = inside ? juce::Colour (on ? 0xffff0000 : 0xff8b0000) : juce::Colour();
                ASSERT_EQ (zeltest::pixelAt (image, x, y), expected)
                    << x << "," << y << (on ? " on" : " off");
            }
    }
}

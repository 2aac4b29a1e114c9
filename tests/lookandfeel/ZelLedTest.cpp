// ZelLed: the disc's opacity follows the level (clamped), repaints only on change, and a filmstrip
// shows the frame the level picks.
#include "ui/ZelLed.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** Counts the repaints a component asks for, without a window: the framework hands every repaint
    of a component with a cached image to that image first. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;
};
} // namespace

TEST (ZelLed, DiscOpacityFollowsTheClampedLevel)
{
    struct Case
    {
        float level;
        int expectedRed; // red channel at the centre over the black disc
    } cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.25f, 64}, {0.5f, 128}, {1.0f, 255}, {1.7f, 255}};

    for (const auto& c : cases)
    {
        ZelLed led;
        led.setBounds (0, 0, 16, 16);
        led.setLampColour (juce::Colour (0xffff0000));
        led.setLevel (c.level);
        const auto image = zeltest::paintToImage (led);
        const auto centre = zeltest::pixelAt (image, 8, 8);
        EXPECT_EQ (centre.getAlpha(), 255) << "level " << c.level << ": the black disc is always there";
        EXPECT_NEAR (centre.getRed(), c.expectedRed, 1) << "level " << c.level;
        EXPECT_EQ (centre.getGreen(), 0);
        EXPECT_EQ (zeltest::pixelAt (image, 0, 0).getAlpha(), 0) << "outside the disc stays clear";
    }
}

TEST (ZelLed, RepaintsOnlyWhenTheLevelOrColourChanges)
{
    ZelLed led;
    led.setBounds (0, 0, 8, 8);
    led.setVisible (true); // hidden components ask for no repaint at all
    auto* counter = new RepaintCounter();
    led.setCachedComponentImage (counter); // the lamp owns it from here
    counter->count = 0;

    led.setLevel (0.3f);
    led.setLevel (0.3f);
    EXPECT_EQ (counter->count, 1);
    led.setLevel (0.31f);
    EXPECT_EQ (counter->count, 2);
    led.setLampColour (juce::Colours::red);
    EXPECT_EQ (counter->count, 3);
}

TEST (ZelLed, FilmstripShowsTheFrameTheLevelPicks)
{
    // Three frames of 4 rows: red, green, blue.
    juce::Image strip (juce::Image::ARGB, 6, 12, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 6, 4);
        g.setColour (juce::Colour (0xff00ff00));
        g.fillRect (0, 4, 6, 4);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 8, 6, 4);
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, juce::uint32> cases[] = {
        {-1.0f, 0xffff0000},  {0.0f, 0xffff0000}, {0.34f, 0xff00ff00}, {0.5f, 0xff00ff00},
        {0.999f, 0xff0000ff}, {1.0f, 0xff0000ff}, {3.0f, 0xff0000ff},  {1.0e30f, 0xff0000ff},
        {inf, 0xff0000ff},    {-inf, 0xffff0000}};
    for (auto [level, argb] : cases)
    {
        ZelLed led;
        led.setFilmstrip (strip, 3);
        led.setBounds (0, 0, 30, 20); // stretched
        led.setLevel (level);
        const auto image = zeltest::paintToImage (led);
        EXPECT_EQ (zeltest::pixelAt (image, 15, 10).getARGB(), argb) << "level " << level;
        EXPECT_EQ (zeltest::pixelAt (image, 15, 3).getARGB(), argb) << "one frame fills the lamp";
        EXPECT_EQ (zeltest::pixelAt (image, 15, 16).getARGB(), argb) << "one frame fills the lamp";
    }
}

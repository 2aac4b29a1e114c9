// The lamp without a display: the frame it shows, read from painted pixels, and its repaints.
#include "GuiTestSupport.h"
#include "nxjuce/widgets/NxLed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nxjuce::NxLed;

namespace
{
constexpr int frameW = 4, frameH = 4;

/** A distinct opaque colour per frame index. */
juce::Colour frameColour (int frame)
{
    return juce::Colour ((juce::uint8) (frame * 2 + 1), (juce::uint8) (250 - frame),
                         (juce::uint8) ((frame * 37) % 256));
}

/** A filmstrip of `frames` solid frames, stacked top to bottom. */
juce::Image makeFilmstrip (int frames)
{
    juce::Image img (juce::Image::ARGB, frameW, frameH * juce::jmax (1, frames), true);
    juce::Graphics g (img);
    for (int f = 0; f < frames; ++f)
    {
        g.setColour (frameColour (f));
        g.fillRect (0, f * frameH, frameW, frameH);
    }
    return img;
}

/** The frame a lamp shows, found by matching its centre pixel against the frame colours. */
int shownFrame (NxLed& led, int frames)
{
    const auto img = zeltest::paintToImage (led);
    const auto c = zeltest::pixelAt (img, led.getWidth() / 2, led.getHeight() / 2);
    for (int f = 0; f < frames; ++f)
        if (c == frameColour (f))
            return f;
    return -1;
}

/** Counts the repaint requests that reach a component (repaint() invalidates its cached image). */
struct RepaintCounter : juce::CachedComponentImage
{
    int& count;
    explicit RepaintCounter (int& c) : count (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
    void releaseResources() override {}
};
} // namespace

TEST (NxLedFrames, FrameTableByPaintedPixel)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int frames;
        float value;
        int frame;
    };
    const Case cases[] = {
        {101, 0.0f, 0},   {101, 0.0099f, 0}, {101, 0.01f, 1},  {101, 0.5f, 50},     {101, 0.999f, 100},
        {101, 1.0f, 100}, {101, 1.5f, 100},  {101, -0.25f, 0}, {101, 1.0e30f, 100}, {101, -1.0e30f, 0},
        {101, inf, 100},  {101, -inf, 0},    {3, 0.33f, 0},    {3, 1.0f / 3, 1},    {3, 0.5f, 1},
        {3, 0.66f, 1},    {3, 2.0f / 3, 2},  {3, 1.0f, 2},     {1, 0.7f, 0},        {1, 1.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames, value " + juce::String (c.value, 6));
        // Stretched to twice the frame size, the lamp still shows the frame's own colour.
        NxLed led (makeFilmstrip (c.frames), c.frames);
        led.setBounds (0, 0, frameW * 2, frameH * 2);
        led.setValue (c.value);
        EXPECT_EQ (shownFrame (led, c.frames), c.frame);
        EXPECT_EQ (NxLed::frameForValue (c.value, c.frames), c.frame);
    }
}

TEST (NxLedFrames, DegenerateStripsAndValues)
{
    // A frame count of 0 (or below) counts as 1: the whole image is the one frame.
    for (int frames : {0, -3})
    {
        NxLed led (makeFilmstrip (1), frames);
        led.setBounds (0, 0, 8, 8);
        led.setValue (0.9f);
        EXPECT_EQ (shownFrame (led, 1), 0);
        EXPECT_EQ (led.getNumFrames(), 1);
    }

    // A NaN is ignored: the lamp keeps showing what it showed.
    NxLed led (makeFilmstrip (101), 101);
    led.setBounds (0, 0, 8, 8);
    led.setValue (0.5f);
    led.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (shownFrame (led, 101), 50);
    EXPECT_EQ (NxLed::frameForValue (std::numeric_limits<float>::quiet_NaN(), 101), 0);

    // No image, or an image shorter than its frame count: nothing is drawn, nothing fails.
    NxLed empty (juce::Image(), 3);
    empty.setBounds (0, 0, 8, 8);
    empty.setValue (1.0f);
    EXPECT_EQ (zeltest::pixelAt (zeltest::paintToImage (empty), 4, 4).getAlpha(), 0);
    NxLed tooShort (makeFilmstrip (2), 101);
    tooShort.setBounds (0, 0, 8, 8);
    tooShort.setValue (1.0f);
    EXPECT_EQ (zeltest::pixelAt (zeltest::paintToImage (tooShort), 4, 4).getAlpha(), 0);
}

TEST (NxLedFrames, RepaintsOnlyWhenTheValueChanges)
{
    NxLed led (makeFilmstrip (101), 101);
    led.setBounds (0, 0, 8, 8);
    led.setVisible (true);
    int repaints = 0;
    led.setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0; // installing the counter invalidates it once

    struct Step
    {
        float value;
        int repaintsAfter;
    };
    const Step steps[] = {
        {0.0f, 0},  // equal to the initial value
        {-0.0f, 0}, // equal as well
        {0.5f, 1},   {0.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1},
        {0.501f, 2}, // same frame, but a different value: callers rely on the stored value
        {1.0f, 3},
    };
    for (const auto& s : steps)
    {
        led.setValue (s.value);
        EXPECT_EQ (repaints, s.repaintsAfter) << "after setValue (" << s.value << ")";
    }
    EXPECT_EQ (led.getValue(), 1.0f);
    led.setCachedComponentImage (nullptr);
}

TEST (NxLedFrames, MousePressesGoOnlyToTheCallbacks)
{
    juce::Component parent;
    parent.setSize (100, 100);
    NxLed led (makeFilmstrip (3), 3);
    parent.addAndMakeVisible (led);
    led.setBounds (10, 10, 20, 20);

    EXPECT_EQ (zeltest::clickAt (parent, {15, 15}), &led); // no callbacks set: nothing happens
    int downs = 0, ups = 0;
    led.onMouseDown = [&] (const juce::MouseEvent& e)
    {
        ++downs;
        EXPECT_EQ (e.eventComponent, &led);
    };
    led.onMouseUp = [&] (const juce::MouseEvent&) { ++ups; };
    zeltest::clickAt (parent, {15, 15});
    EXPECT_EQ (downs, 1);
    EXPECT_EQ (ups, 1);
    EXPECT_EQ (led.getValue(), 0.0f);
}

// ZelLookAndFeel and its unit variants: value texts, font sizes, tab layout, knob colours, and the
// look-and-feel leaving the default slot when it is destroyed.
#include "GuiTestSupport.h"
#include "InkUtil.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/ZelLookAndFeelUnits.h"

#include <gtest/gtest.h>

namespace
{
/** Makes a ZelLookAndFeel the process default for one test, as the editor does. */
class LookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    ZelLookAndFeel lnf;
};

enum class Variant
{
    plain,
    bpm,
    hz,
    sec
};

struct ValueTextCase
{
    Variant variant;
    double interval; // the slider's step, which sets the decimals of its own text
    double value;
    const char* expected;
};

std::unique_ptr<ZelLookAndFeel> makeVariant (Variant v)
{
    switch (v)
    {
    case Variant::bpm:
        return std::make_unique<ZelLookAndFeelBpm>();
    case Variant::hz:
        return std::make_unique<ZelLookAndFeelHz>();
    case Variant::sec:
        return std::make_unique<ZelLookAndFeelSec>();
    case Variant::plain:
        break;
    }
    return std::make_unique<ZelLookAndFeel>();
}
} // namespace

TEST_F (LookAndFeelTest, ValueTextsOfEveryVariant)
{
    const ValueTextCase cases[] = {
        {Variant::plain, 0.01, 0.37, "0.37"},
        {Variant::plain, 1.0, 42.0, "42"},
        // Times.
        {Variant::sec, 0.0001, 0.0005, "0ms"},
        {Variant::sec, 0.001, 0.25, "250ms"},
        {Variant::sec, 0.001, 0.5, "500ms"},
        {Variant::sec, 0.001, 0.999, "999ms"},
        {Variant::sec, 0.01, 1.0, "1.00s"},
        {Variant::sec, 0.01, 2.5, "2.50s"},
        {Variant::sec, 0.0, 9.999, "10.00s"},
        {Variant::sec, 0.1, 12.5, "12.5s"},
        {Variant::sec, 0.01, 99.99, "100.0s"},
        {Variant::sec, 0.1, 150.0, "150.0s"},
        // Frequencies.
        {Variant::hz, 1.0, 999.0, "999"},
        {Variant::hz, 1.0, 1000.0, "1.00k"},
        {Variant::hz, 1.0, 1500.0, "1.50k"},
        {Variant::hz, 1.0, 9999.0, "10.00k"},
        {Variant::hz, 1.0, 10000.0, "10.0k"},
        {Variant::hz, 1.0, 12000.0, "12.0k"},
        // Note values, including values outside the table (clamped to its ends).
        {Variant::bpm, 0.0, 0.0, "4/1"},
        {Variant::bpm, 0.0, 8.0, "1/4"},
        {Variant::bpm, 0.0, 8.9, "1/4"},
        {Variant::bpm, 0.0, 4.0, "1/2."},
        {Variant::bpm, 0.0, 22.0, "1/128"},
        {Variant::bpm, 0.0, 23.0, "1/128"},
        {Variant::bpm, 0.0, 500.0, "1/128"},
        {Variant::bpm, 0.0, -0.5, "4/1"},
        {Variant::bpm, 0.0, -3.0, "4/1"},
    };
    for (const auto& c : cases)
    {
        auto variant = makeVariant (c.variant);
        juce::Slider slider;
        slider.setRange (-1000.0, 100000.0, c.interval);
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (variant->getSliderValueText (slider), juce::String (c.expected))
            << "variant " << (int)c.variant << " value " << c.value;
    }
}

TEST_F (LookAndFeelTest, NoteValueTableRunsFromFourBarsToA128th)
{
    ASSERT_EQ (zelNoteValueTexts.size(), 23u);
    EXPECT_STREQ (zelNoteValueTexts.front(), "4/1");
    EXPECT_STREQ (zelNoteValueTexts[7], "1/2T");
    EXPECT_STREQ (zelNoteValueTexts.back(), "1/128");
}

TEST_F (LookAndFeelTest, DefaultTypefaceIsTheEmbeddedAlata)
{
    const juce::Font font (juce::FontOptions (20.0f));
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Alata");
}

TEST_F (LookAndFeelTest, TextButtonFontHeights)
{
    const std::pair<int, float> cases[] = {{20, 12.0f}, {35, 16.0f}, {39, 16.0f}, {40, 28.0f}, {50, 28.0f}};
    juce::TextButton button;
    for (auto [buttonHeight, fontHeight] : cases)
        EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, buttonHeight).getHeight(), fontHeight)
            << "button height " << buttonHeight;
}

TEST_F (LookAndFeelTest, TabsShareTheBarWidthAndAskFor120OutsideABar)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lnf);
    for (auto name : {"A", "B", "C", "D"})
        bar.addTab (name, juce::Colours::darkgrey, -1);
    bar.setBounds (0, 0, 600, 30);
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (0), 30), 150);

    bar.setBounds (0, 0, 601, 30); // integer division
    EXPECT_EQ (lnf.getTabButtonBestWidth (*bar.getTabButton (0), 30), 150);

    juce::TabBarButton loose ("loose", bar); // made for the bar but not inside it
    EXPECT_EQ (lnf.getTabButtonBestWidth (loose, 30), 120);
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, TabTextHeightIsTheButtonHeightLessThreeWithinTenToTwenty)
{
    // Measures the ink of "HHH" that drawTabButtonText draws against the same text set in a font
    // of the expected height.
    auto inkOf = [] (float fontHeight)
    {
        juce::Image image (juce::Image::ARGB, 200, 80, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::FontOptions (fontHeight)));
        g.drawText ("HHH", 0, 0, 200, 80, juce::Justification::centred, false);
        return lnftest::inkBounds (image, image.getBounds());
    };

    const std::pair<int, float> cases[] = {{30, 20.0f}, {23, 20.0f}, {17, 14.0f}, {10, 10.0f}};
    for (auto [buttonHeight, fontHeight] : cases)
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
        bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xff00ff00));
        bar.addTab ("HHH", juce::Colours::black, -1);
        bar.setBounds (0, 0, 200, buttonHeight);
        auto& button = *bar.getTabButton (0);
        ASSERT_EQ (button.getHeight(), buttonHeight);

        // Room above and below, as the text may overflow the inset area of a low button.
        juce::Image image (juce::Image::ARGB, button.getWidth(), buttonHeight + 40, true);
        {
            juce::Graphics g (image);
            g.setOrigin (0, 20);
            lnf.drawTabButtonText (button, g, false, false);
        }
        const auto ink = lnftest::inkBounds (image, image.getBounds());
        EXPECT_NEAR (ink.getHeight(), inkOf (fontHeight).getHeight(), 1) << "button height " << buttonHeight;
        EXPECT_NEAR (ink.getWidth(), inkOf (fontHeight).getWidth(), 1) << "button height " << buttonHeight;
        EXPECT_NEAR (ink.getCentreY() - 20, buttonHeight / 2, 1) << "button height " << buttonHeight;
        const auto mid = image.getPixelAt (ink.getX() + 1, ink.getCentreY());
        EXPECT_GT (mid.getGreen(), 200) << "drawn in the bar's tab text colour";
        EXPECT_LT (mid.getRed(), 60);
    }
    // Unclamped heights (27 and 7) are far enough apart in ink for the comparison above to tell.
    EXPECT_GE (inkOf (27.0f).getWidth() - inkOf (20.0f).getWidth(), 3);
    EXPECT_GE (inkOf (10.0f).getWidth() - inkOf (7.0f).getWidth(), 2);
}

TEST_F (LookAndFeelTest, DisabledKnobDrawsInHalfGrey)
{
    // A knob at its maximum on black: the value ring is the thumb colour at 0.7 alpha when enabled,
    // 0x80808080 when the knob or its parent is disabled; the centre shade (black at 1/4) covers it.
    struct Case
    {
        bool knobEnabled, parentEnabled, expectGrey;
    } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};

    for (const auto& c : cases)
    {
        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        } parent;
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));
        knob.setRange (0.0, 1.0);
        knob.setValue (1.0, juce::dontSendNotification);
        parent.addAndMakeVisible (knob);
        parent.setBounds (0, 0, 60, 60);
        knob.setBounds (0, 0, 60, 60);
        knob.setEnabled (c.knobEnabled);
        parent.setEnabled (c.parentEnabled);

        const auto image = zeltest::paintToImage (parent);
        const auto ring = zeltest::pixelAt (image, 30, 4); // top of the ring, 26 px from the centre
        if (c.expectGrey)
        {
            EXPECT_NEAR (ring.getRed(), 48, 3);
            EXPECT_NEAR (ring.getGreen(), 48, 3);
            EXPECT_NEAR (ring.getBlue(), 48, 3);
        }
        else
        {
            EXPECT_NEAR (ring.getRed(), 134, 3);
            EXPECT_LT (ring.getGreen(), 5);
        }
    }
}

TEST (LookAndFeelLifetime, ASecondOneWorksAfterTheFirstWasDestroyed)
{
    auto first = std::make_unique<ZelLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (first.get());
    const void* dead = first.get();
    first.reset();
    EXPECT_NE ((const void*)&juce::LookAndFeel::getDefaultLookAndFeel(), dead);

    ZelLookAndFeel second;
    juce::LookAndFeel::setDefaultLookAndFeel (&second);
    EXPECT_EQ (juce::Font (juce::FontOptions (12.0f)).getTypefacePtr()->getName(), "Alata");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// The effect pages: each finds its unit's host parameters by the unit's name and binds the BYPASS
// toggle and the knobs in the unit's order; the bypass override of one unit disables that page's
// toggle and knobs only (also when the page is built while it is on, and when it is switched on
// another thread); knob ranges, travel and value texts in Hz and seconds; layout at two widths.
#include "PagesFxSupport.h"

#include "ui/ZelLookAndFeel.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphoneReverbEditor.h"

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using pagestest::control;
using pagestest::flush;
using pagestest::xOf;

namespace
{
using PageFactory = std::function<std::unique_ptr<IphoneEditorBase> (ZelAudioProcessor&)>;

struct FxPageCase
{
    const char* name;
    PageFactory make;
    int overrideUnit;
    int firstIndex;                              // host index of the unit's Bypass, written out here
    std::vector<const char*> knobs;              // the knobs in the unit's parameter order (k = 1, 2, ...)
    std::vector<std::pair<float, float>> ranges; // each knob's range
};

const std::vector<FxPageCase>& fxPages()
{
    static const std::vector<FxPageCase> cases = {
        {"phaser",
         [] (ZelAudioProcessor& p) { return std::make_unique<IphonePhaserEditor> (p, nullptr); },
         0,
         200,
         {"stereo", "rate", "feedback", "highDamp", "wetDry"},
         {{0, 10}, {0.02f, 10}, {-10, 10}, {0, 10}, {-10, 10}}},
        {"chorus",
         [] (ZelAudioProcessor& p) { return std::make_unique<IphoneChorusEditor> (p, nullptr); },
         1,
         206,
         {"rate", "depth", "mix"},
         {{0.02f, 10}, {0, 10}, {0, 10}}},
        {"delay 1",
         [] (ZelAudioProcessor& p) { return std::make_unique<IphoneDelayEditor> (p, nullptr, 0); },
         2,
         210,
         {"time", "feedback", "lowpass", "highpass", "wetDry"},
         {{0.001f, 2}, {0, 10}, {10, 20000}, {10, 20000}, {0, 10}}},
        {"delay 2",
         [] (ZelAudioProcessor& p) { return std::make_unique<IphoneDelayEditor> (p, nullptr, 1); },
         3,
         216,
         {"time", "feedback", "lowpass", "highpass", "wetDry"},
         {{0.001f, 2}, {0, 10}, {10, 20000}, {10, 20000}, {0, 10}}},
        {"reverb",
         [] (ZelAudioProcessor& p) { return std::make_unique<IphoneReverbEditor> (p, nullptr); },
         4,
         222,
         {"roomSize", "width", "highDamp", "wetDry"},
         {{0, 10}, {0, 10}, {0, 10}, {0, 10}}},
    };
    return cases;
}

/** A value inside the range, different for each position k. */
float distinctValue (std::pair<float, float> range, int k)
{
    const float v = range.first + (range.second - range.first) * (0.15f + 0.13f * (float)k);
    return range.second - range.first > 100 ? std::round (v / 10) * 10 : std::round (v * 10) / 10;
}

/** Which of the page's override-controlled controls are enabled, as text ("bypass rate ..."). */
std::string enabledControls (juce::Component& page, const FxPageCase& c)
{
    std::string enabled;
    auto note = [&] (const char* id)
    {
        if (control<juce::Component> (page, id).isEnabled())
            enabled += std::string (enabled.empty() ? "" : " ") + id;
    };
    note ("bypass");
    for (const char* knob : c.knobs)
        note (knob);
    return enabled;
}

std::string allOf (const FxPageCase& c)
{
    std::string all = "bypass";
    for (const char* knob : c.knobs)
        all += std::string (" ") + knob;
    return all;
}

/** Switches every override off again at the end of a test. */
struct OverridesOff
{
    ~OverridesOff()
    {
        for (int unit = 0; unit < 5; ++unit)
            pagestest::processor().setFxBypass (unit, false);
    }
};
} // namespace

TEST (FxPages, EachPageEditsItsUnitsParametersFoundByName)
{
    auto& p = pagestest::processor();
    for (const auto& c : fxPages())
    {
        SCOPED_TRACE (c.name);
        auto page = c.make (p);
        // Parameters of the unit take distinct values; each control must show its own.
        p.setParameterValue (c.firstIndex, 1.0f);
        for (int k = 0; k < (int)c.knobs.size(); ++k)
            p.setParameterValue (c.firstIndex + 1 + k, distinctValue (c.ranges[(size_t)k], k));
        flush (*page);
        EXPECT_TRUE (control<juce::ToggleButton> (*page, "bypass").getToggleState());
        for (int k = 0; k < (int)c.knobs.size(); ++k)
            EXPECT_NEAR (control<juce::Slider> (*page, c.knobs[(size_t)k]).getValue(),
                         distinctValue (c.ranges[(size_t)k], k), 1e-3)
                << c.knobs[(size_t)k];

        // The controls write back: the toggle exactly 0, each knob the end of its range.
        control<juce::ToggleButton> (*page, "bypass").setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (p.getParameterValue (c.firstIndex), 0.0f);
        for (int k = 0; k < (int)c.knobs.size(); ++k)
        {
            const auto range = c.ranges[(size_t)k];
            auto& knob = control<juce::Slider> (*page, c.knobs[(size_t)k]);
            EXPECT_FLOAT_EQ ((float)knob.getMinimum(), range.first) << c.knobs[(size_t)k];
            EXPECT_FLOAT_EQ ((float)knob.getMaximum(), range.second) << c.knobs[(size_t)k];
            knob.setValue (range.first, juce::sendNotificationSync);
            EXPECT_NEAR (p.getParameterValue (c.firstIndex + 1 + k), range.first, 1e-4) << c.knobs[(size_t)k];
        }
        EXPECT_EQ (control<juce::Label> (*page, "title").getText(), juce::String (c.name).toUpperCase());
    }
}

TEST (FxPages, BypassOverrideDisablesOnlyItsOwnUnitsPage)
{
    auto& p = pagestest::processor();
    OverridesOff restore;
    std::vector<std::unique_ptr<IphoneEditorBase>> pages;
    for (const auto& c : fxPages())
        pages.push_back (c.make (p));

    for (const auto& target : fxPages())
    {
        SCOPED_TRACE (target.name);
        p.setParameterValue (target.firstIndex, 0.0f);
        flush (*pages[(size_t)target.overrideUnit]);
        p.setFxBypass (target.overrideUnit, true);
        for (const auto& c : fxPages())
        {
            auto& page = *pages[(size_t)c.overrideUnit];
            EXPECT_EQ (enabledControls (page, c), c.overrideUnit == target.overrideUnit ? "" : allOf (c))
                << c.name;
            // Titles and captions stay enabled.
            for (auto* child : page.getChildren())
            {
                if (dynamic_cast<juce::Label*> (child) != nullptr)
                {
                    EXPECT_TRUE (child->isEnabled()) << c.name << " " << child->getComponentID();
                }
            }
        }
        // The override leaves the unit's Bypass and the toggle showing it alone.
        auto& page = *pages[(size_t)target.overrideUnit];
        EXPECT_EQ (p.getParameterValue (target.firstIndex), 0.0f);
        EXPECT_FALSE (control<juce::ToggleButton> (page, "bypass").getToggleState());
        // A disabled control still follows its parameter.
        p.setParameterValue (target.firstIndex, 1.0f);
        flush (page);
        EXPECT_TRUE (control<juce::ToggleButton> (page, "bypass").getToggleState());

        p.setFxBypass (target.overrideUnit, false);
        EXPECT_EQ (enabledControls (page, target), allOf (target));
    }
}

TEST (FxPages, PageBuiltWhileItsOverrideIsOnStartsDisabled)
{
    auto& p = pagestest::processor();
    OverridesOff restore;
    p.setFxBypass (3, true);
    const auto& delay1 = fxPages()[2];
    const auto& delay2 = fxPages()[3];
    auto first = delay1.make (p);
    auto second = delay2.make (p);
    EXPECT_EQ (enabledControls (*first, delay1), allOf (delay1));
    EXPECT_EQ (enabledControls (*second, delay2), "");
    EXPECT_EQ (control<juce::Label> (*second, "title").getText(), "DELAY 2");
    // Unit numbers outside the chain change nothing.
    p.setFxBypass (7, true);
    p.setFxBypass (-1, true);
    EXPECT_EQ (enabledControls (*first, delay1), allOf (delay1));
    EXPECT_EQ (enabledControls (*second, delay2), "");
}

TEST (FxPages, OverrideSwitchedOnAnotherThreadReachesThePageOnTheMessageThread)
{
    auto& p = pagestest::processor();
    OverridesOff restore;
    const auto& reverb = fxPages()[4];
    auto page = reverb.make (p);
    std::thread ([&p] { p.setFxBypass (4, true); }).join();
    EXPECT_TRUE (zeltest::runUntil ([&] { return enabledControls (*page, reverb).empty(); }, 2000));
    std::thread ([&p] { p.setFxBypass (4, false); }).join();
    EXPECT_TRUE (zeltest::runUntil ([&] { return enabledControls (*page, reverb) == allOf (reverb); }, 2000));
}

TEST (FxPages, KnobsShowFrequenciesAndTimesInUnits)
{
    auto& p = pagestest::processor();
    IphoneDelayEditor delay (p, nullptr, 0);
    IphoneChorusEditor chorus (p, nullptr);
    IphonePhaserEditor phaser (p, nullptr);
    IphoneReverbEditor reverb (p, nullptr);
    struct Case
    {
        IphoneEditorBase* page;
        const char* knob;
        int parameter;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {&delay, "lowpass", 213, 15000, "15.0k"}, {&delay, "lowpass", 213, 890, "890"},
        {&delay, "highpass", 214, 2500, "2.50k"}, {&delay, "time", 211, 1.5f, "1.50s"},
        {&delay, "time", 211, 0.25f, "250ms"},    {&delay, "feedback", 212, 2.5f, "2.5"},
        {&chorus, "rate", 207, 1.24f, "1.24"},    {&phaser, "rate", 202, 0.5f, "0.50"},
        {&reverb, "wetDry", 226, 7.3f, "7.3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.knob) + " " + c.text);
        p.setParameterValue (c.parameter, c.value);
        flush (*c.page);
        auto& knob = control<juce::Slider> (*c.page, c.knob);
        auto* lookAndFeel = dynamic_cast<ZelLookAndFeel*> (&knob.getLookAndFeel());
        ASSERT_NE (lookAndFeel, nullptr);
        EXPECT_EQ (lookAndFeel->getSliderValueText (knob), c.text);
    }
}

TEST (FxPages, RateAndFilterKnobsGiveTheLowEndMoreTravel)
{
    auto& p = pagestest::processor();
    IphoneDelayEditor delay (p, nullptr, 1);
    IphoneChorusEditor chorus (p, nullptr);
    IphonePhaserEditor phaser (p, nullptr);
    struct Case
    {
        juce::Component* page;
        const char* knob;
        double value, skew;
    };
    const Case cases[] = {
        {&delay, "lowpass", 1000, 0.25}, {&delay, "highpass", 200, 0.25}, {&delay, "time", 0.5, 0.5},
        {&chorus, "rate", 2, 0.5},       {&phaser, "rate", 2, 0.5},       {&delay, "feedback", 2.5, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        auto& knob = control<juce::Slider> (*c.page, c.knob);
        const double linear = (c.value - knob.getMinimum()) / (knob.getMaximum() - knob.getMinimum());
        EXPECT_NEAR (knob.valueToProportionOfLength (c.value), std::pow (linear, c.skew), 1e-9);
    }
}

TEST (FxPages, KnobThumbColours)
{
    auto& p = pagestest::processor();
    OverridesOff restore;
    const std::vector<std::vector<const char*>> colours = {
        {"grey", "green", "cyan", "cyan", "red"},  // phaser: stereo, rate, feedback, high damp, wet/dry
        {"green", "yellow", "red"},                // chorus: rate, depth, mix
        {"grey", "yellow", "cyan", "cyan", "red"}, // delay 1: time, feedback, lowpass, highpass, wet/dry
        {"grey", "yellow", "cyan", "cyan", "red"}, // delay 2
        {"grey", "grey", "cyan", "red"},           // reverb: room size, width, high damp, wet/dry
    };
    for (size_t i = 0; i < fxPages().size(); ++i)
    {
        const auto& c = fxPages()[i];
        SCOPED_TRACE (c.name);
        auto page = c.make (p);
        for (size_t k = 0; k < c.knobs.size(); ++k)
            EXPECT_EQ (pagestest::paintedThumb (*page, c.knobs[k]), colours[i][k]) << c.knobs[k];
    }
}

TEST (FxPages, LayoutAtTheBaseWidthAndMovedWithTheCentre)
{
    auto& p = pagestest::processor();
    IphoneDelayEditor delay (p, nullptr, 0);
    IphoneChorusEditor chorus (p, nullptr);
    IphoneReverbEditor reverb (p, nullptr);
    IphonePhaserEditor phaser (p, nullptr);
    EXPECT_EQ (xOf (delay, {"title", "bypass", "time", "feedback", "lowpass", "highpass", "wetDry"}),
               (std::vector<int>{8, 120, 56, 156, 256, 356, 456}));
    EXPECT_EQ (xOf (chorus, {"title", "bypass", "rate", "depth", "mix"}),
               (std::vector<int>{8, 120, 56, 256, 456}));
    EXPECT_EQ (xOf (reverb, {"roomSize", "width", "highDamp", "wetDry"}),
               (std::vector<int>{56, 188, 324, 456}));
    EXPECT_EQ (xOf (phaser, {"stereo", "rate", "feedback", "highDamp", "wetDry"}),
               (std::vector<int>{56, 156, 256, 356, 456}));
    // Every caption is centred over its knob.
    for (auto [page, knob, caption] :
         {std::tuple<juce::Component*, const char*, const char*>{&phaser, "stereo", "stereoCaption"},
          {&phaser, "rate", "rateCaption"},
          {&phaser, "feedback", "feedbackCaption"},
          {&phaser, "wetDry", "wetDryCaption"},
          {&reverb, "width", "widthCaption"},
          {&reverb, "highDamp", "highDampCaption"},
          {&delay, "highpass", "highpassCaption"}})
        EXPECT_EQ (control<juce::Component> (*page, knob).getBounds().getCentreX(),
                   control<juce::Component> (*page, caption).getBounds().getCentreX())
            << knob;
    // No control of an effect page has an absolute position, the title included.
    delay.setSize (668, 143);
    EXPECT_EQ (xOf (delay, {"title", "bypass", "time", "feedback", "lowpass", "highpass", "wetDry"}),
               (std::vector<int>{58, 170, 106, 206, 306, 406, 506}));
}

TEST (FxPages, Snapshots)
{
    auto& p = pagestest::processor();
    OverridesOff restore;
    for (const auto& c : fxPages())
    {
        auto page = c.make (p);
        flush (*page);
        pagestest::snapshot (*page, "pages_fx_" + juce::String (c.name).replace (" ", ""));
    }
    // A disabled knob is drawn without its thumb colour: no bright coloured pixel is left in the
    // knob row of the chorus page while its override is on.
    auto colouredKnobPixels = [] (const juce::Image& image)
    {
        int coloured = 0;
        for (int y = 80; y < 136; ++y)
            for (int x = 56; x < 512; ++x)
            {
                const auto px = zeltest::pixelAt (image, x, y);
                coloured += px.getSaturation() > 0.6f && px.getBrightness() > 0.5f ? 1 : 0;
            }
        return coloured;
    };
    for (int index = 207; index <= 209; ++index)
        p.setParameterValue (index, 5.0f); // knobs half way, so that their arcs show
    IphoneChorusEditor chorus (p, nullptr);
    flush (chorus);
    EXPECT_GT (colouredKnobPixels (zeltest::paintToImage (chorus)), 100);
    p.setFxBypass (1, true);
    EXPECT_EQ (colouredKnobPixels (pagestest::snapshot (chorus, "pages_fx_chorus_override")), 0);
}

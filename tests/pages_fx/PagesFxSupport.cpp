#include "PagesFxSupport.h"

#include "ui/ZelLookAndFeel.h"

#include <cmath>
#include <memory>

namespace pagestest
{
namespace
{
/** Owns the shared processor and the default look-and-feel; deletes both at the end of the run,
    while JUCE is still up. */
struct PagesEnvironment : public ::testing::Environment
{
    void TearDown() override
    {
        shared.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    std::unique_ptr<ZelLookAndFeel> lookAndFeel;
    std::unique_ptr<ZelAudioProcessor> shared;
};

PagesEnvironment* const environment =
    static_cast<PagesEnvironment*> (::testing::AddGlobalTestEnvironment (new PagesEnvironment));
} // namespace

ZelAudioProcessor& processor()
{
    if (environment->shared == nullptr)
    {
        EXPECT_TRUE (zeltest::linkSharedWaveCache());
        environment->lookAndFeel = std::make_unique<ZelLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (environment->lookAndFeel.get());
        environment->shared = std::make_unique<ZelAudioProcessor>();
    }
    return *environment->shared;
}

std::vector<int> xOf (juce::Component& page, std::initializer_list<const char*> ids)
{
    std::vector<int> xs;
    for (const char* id : ids)
        xs.push_back (control<juce::Component> (page, id).getX());
    return xs;
}

std::string paintedThumb (juce::Component& page, const juce::String& knobId)
{
    auto& knob = control<juce::Slider> (page, knobId);
    const double value = knob.getValue();
    knob.setValue (knob.getMaximum(), juce::dontSendNotification);
    const auto image = zeltest::paintToImage (page);
    knob.setValue (value, juce::dontSendNotification);

    // The arc is a ring between 0.85 and 1 of the radius (half the knob less 2 pixels); its angle
    // runs clockwise from 12 o'clock.
    const auto params = knob.getRotaryParameters();
    const double angle = params.startAngleRadians + 0.1 * (params.endAngleRadians - params.startAngleRadians);
    const double radius = 0.925 * (juce::jmin (knob.getWidth(), knob.getHeight()) / 2 - 2);
    const auto centre = knob.getBounds().toDouble().getCentre();
    const auto shown = zeltest::pixelAt (image, (int)std::lround (centre.x + radius * std::sin (angle)),
                                         (int)std::lround (centre.y - radius * std::cos (angle)));

    // The arc is the thumb colour at 0.7 over the page background, darkened by the knob's 0x40
    // black face.
    const juce::Colour background (0xff323e44);
    const std::pair<const char*, juce::uint32> thumbs[] = {{"cyan", 0xff00ffff},   {"red", 0xffff0000},
                                                           {"yellow", 0xffffff00}, {"green", 0xff00c000},
                                                           {"blue", 0xff005fff},   {"grey", 0xffc0c0c0}};
    std::string nearest = "none";
    double best = 1e9;
    for (const auto& [name, argb] : thumbs)
    {
        const auto expected = background.overlaidWith (juce::Colour (argb).withAlpha (0.7f))
                                  .overlaidWith (juce::Colour (0x40000000));
        const double distance =
            std::hypot (expected.getRed() - shown.getRed(), expected.getGreen() - shown.getGreen(),
                        expected.getBlue() - shown.getBlue());
        if (distance < best)
        {
            best = distance;
            nearest = name;
        }
    }
    // Far from all six: the sample missed the arc (or the knob is drawn disabled).
    return best < 40.0 ? nearest : "none";
}

juce::Image snapshot (juce::Component& page, const juce::String& name)
{
    const auto image = zeltest::paintToImage (page);
    EXPECT_TRUE (zeltest::saveSnapshot (image, name).existsAsFile());
    EXPECT_EQ (zeltest::pixelAt (image, 1, page.getHeight() - 2), juce::Colour (0xff323e44)) << name;
    return image;
}
} // namespace pagestest

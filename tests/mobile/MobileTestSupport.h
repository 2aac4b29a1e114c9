#pragma once
// What the page-frame and mobile-view tests share: a processor whose wave tables are ready, a
// small page that records its refreshes and its deletion, and mouse events with chosen times.
#include "processor/ZelAudioProcessor.h"
#include "ui/IphoneEditorBase.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/frames/IphoneEditorFrameBase.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mobiletest
{
/** The application's look-and-feel as the default one while it lives, as the editor installs it,
    so that pictures of a view show what its users see. */
struct ShippedLookAndFeel
{
    ShippedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ShippedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    ZelLookAndFeel lookAndFeel;
};

inline std::unique_ptr<ZelAudioProcessor>
makeReadyProcessor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<ZelAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_TRUE (zeltest::runUntil ([&] { return !processor->isLoading(); }, 60000));
    return processor;
}

/** A section page of the standard size with one bound control, counting its refreshes and
    writing its number into deletions when it goes. */
struct ProbePage : public IphoneEditorBase
{
    ProbePage (ZelAudioProcessor& p, FlickListener* frame, int number,
               std::vector<int>* deletionLog = nullptr)
        : IphoneEditorBase (p, frame), id (number), deletions (deletionLog)
    {
        toggle.setBounds (10, 10, 40, 20);
        addAndMakeVisible (toggle);
        registerControl (0, &toggle);
        setSize (568, 143);
        initialise();
    }
    ~ProbePage() override
    {
        if (deletions != nullptr)
            deletions->push_back (id);
    }
    void refreshAllControls() override
    {
        ++refreshes;
        IphoneEditorBase::refreshAllControls();
    }

    juce::ToggleButton toggle;
    int id;
    std::vector<int>* deletions;
    int refreshes = 0;
};

/** Runs the message loop until the frame's slides (200 ms) have ended. */
inline bool slidesFinished (IphoneEditorFrameBase& frame)
{
    return zeltest::runUntil ([&] { return !frame.getAnimator().isAnimating(); }, 5000);
}

/** A mouse event on component at x (y 70) at time ms, pressed at downX at time downMs. */
inline juce::MouseEvent mouseAt (juce::Component& component, float x, juce::int64 ms, float downX,
                                 juce::int64 downMs)
{
    const auto time = [] (juce::int64 t) { return juce::Time (1'700'000'000'000 + t); };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {x, 70.0f},
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, time (ms),
                             {downX, 70.0f}, time (downMs), 1, x != downX);
}
} // namespace mobiletest

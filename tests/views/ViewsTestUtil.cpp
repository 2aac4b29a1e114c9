/*
 * Builds real processors and drives them by hand for the view tests. makeProcessor waits up to 60
 * seconds for loading to end, so its result can go straight to renderPeak, which renders blocks of
 * the same size the processor was prepared with. mouseAt stands apart and needs only a component.
 */
#include "ViewsTestUtil.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace viewtest
{
std::unique_ptr<ZelAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType wrapper)
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<ZelAudioProcessor>();
    // The type set above applies to later processors too, so it is put back once this one is
    // constructed.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (zeltest::runUntil ([&] { return !p->isLoading(); }, 60000));
    return p;
}

float renderPeak (ZelAudioProcessor& processor, int numBlocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    float peak = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        // processBlock writes its output into the same buffer, which would otherwise be the next
        // block's input.
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, blockSize));
    }
    return peak;
}

juce::MouseEvent mouseAt (juce::Component& component, float x, juce::int64 ms, float downX)
{
    const juce::Point<float> pos (x, 10.0f), down (downX, 10.0f);
    const auto time = juce::Time (ms);
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, time, down, time, 1, false);
}
} // namespace viewtest

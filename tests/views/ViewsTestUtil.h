#pragma once
// Shared fixtures of the view tests: a processor with its wave tables loaded and prepared to play,
// a few blocks rendered through it, and mouse events with chosen times and positions.
#include "processor/ZelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace viewtest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A processor whose wave tables are ready (shared cache) and which is prepared to play. */
std::unique_ptr<ZelAudioProcessor>
makeProcessor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3);

/** Renders blocks of silence input; returns the peak of the left output. */
float renderPeak (ZelAudioProcessor& processor, int numBlocks);

/** A left-button mouse event on component at x (y 10) at time ms, pressed down at downX. */
juce::MouseEvent mouseAt (juce::Component& component, float x, juce::int64 ms, float downX);
} // namespace viewtest

#pragma once
// Shared helpers of the processor tests: a ready processor on the shared wave bank, block
// rendering with MIDI, and measurements of the rendered signal.
#include "processor/ZelAudioProcessor.h"
#include "support/Measure.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace proctest
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/** Writes the bank file of the test home, for the processor built next, with count programs
    named "Init 0", "Init 1", ... that carry only their texts: the processor's bank load completes
    each with every synth and effect parameter at its table default (every effect active). */
void writeInitBank (int count = 1);

/** A processor on the shared wave cache (without it, on a new machine's first start: the tables
    are built, which takes seconds), prepared at 44.1 kHz; waits until loading ended when
    waitForTables is set. Without a bank file in the test home it starts on the factory bank. */
std::unique_ptr<ZelAudioProcessor> makeProcessor (bool waitForTables = true, bool sharedWaveCache = true);

/** Switches the processor to numInputs inputs and numOutputs outputs. */
void setChannels (ZelAudioProcessor& p, int numInputs, int numOutputs);

/** A short MIDI message at a sample position. */
struct Event
{
    int position;
    uint8_t status, data1, data2;
};
juce::MidiBuffer makeMidi (std::initializer_list<Event> events);

/** Renders blocks of blockSize samples on a stereo buffer (zero input) and returns the left
    channel, concatenated; events are placed in the first block. */
std::vector<float> renderLeft (ZelAudioProcessor& p, int numBlocks, std::initializer_list<Event> events = {});

/** Note on at full velocity with breath (controller 2) fully open. */
std::initializer_list<Event> noteWithBreath();

using zeltest::peak;
using zeltest::rms;
/** Magnitude of frequency hz in x (Goertzel), normalised so a unit sine gives about 0.5. */
double toneMagnitude (const float* x, size_t n, double hz, double rate = sampleRate);
} // namespace proctest

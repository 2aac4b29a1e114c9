#pragma once
// A small host for the built plug-in bundles: loading through the framework's VST3 and LV2
// hosting classes, preparing, rendering with MIDI at any block pattern, measuring the output.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace plugtest
{
enum class Format
{
    vst3,
    lv2
};
const char* formatName (Format f);
/** The bundle in build/plugins: ZEL3.vst3 or ZEL3.lv2. */
juce::File bundle (Format f);

/** One loaded instance with the format object that made it (deleted after the instance). */
struct Plugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    Plugin() = default;
    Plugin (Plugin&&) = default;
    Plugin& operator= (Plugin&&) = default;
    ~Plugin();
    juce::AudioPluginInstance* operator->() const noexcept { return instance.get(); }
};

/** Writes the bank file of this process's home, for the instances loaded next: one program,
    "Sine", oscillator 1's sine alone with the filters open, no modulation, no noise and no analog
    drift; the effects at their defaults. withQuiet adds a second program, "Quiet": the same at
    Master Level 0 and Transpose -12. */
void writeSineBank (bool withQuiet = false);

/** Loads the bundle (message thread); an empty Plugin and a test failure when that fails. */
Plugin load (Format f, double rate = 48000.0, int blockSize = 512);

/** Stereo out (and the declared inputs), then prepareToPlay at rate and maximum block size. */
void prepare (juce::AudioPluginInstance& p, double rate, int maxBlock);

/** Prepares the instance, then waits (pumping the message loop) until it plays: a note with
    breath starts each attempt until the output sounds; then the note is released and the sound
    left to end. False when it stays silent for timeoutMs. */
bool waitUntilPlaying (juce::AudioPluginInstance& p, double rate, int maxBlock, int timeoutMs = 60000);

/** A short MIDI message at a sample position of the whole render. */
struct Event
{
    int position;
    uint8_t status, data1, data2;
};
/** Controller 2 (breath) fully open, then note 69 at full velocity. */
std::vector<Event> noteWithBreath (int position = 0);

struct Render
{
    std::vector<float> left, right;
    bool allFinite = true;
    long allocations = 0; // counted on the rendering thread inside processBlock
};

/** Block sizes: the size of block k (a constant, or a varying pattern). */
using BlockPattern = std::function<int (int k)>;
BlockPattern constantBlocks (int n);
/** Sizes from 1 to maxBlock in a fixed pseudo-random order, with empty blocks mixed in. */
BlockPattern varyingBlocks (int maxBlock);

/** Renders numSamples samples (zero input) on the calling thread, in blocks of the pattern
    (each at most maxBlock), with the events placed in the blocks that hold their positions.
    Allocations are counted inside processBlock calls from block skipBlocks on. */
Render render (juce::AudioPluginInstance& p, int numSamples, int maxBlock, const BlockPattern& blocks,
               const std::vector<Event>& events, int skipBlocks = 4);

/** The pixels (0xffRRGGBB, rows top down) that the X server shows in the window, the windows
    inside it included; empty when it cannot be read (WindowCapture.cpp). */
std::vector<uint32_t> captureWindow (unsigned long window, int width, int height);

/** The normalised values of every parameter. */
std::vector<float> parameterValues (juce::AudioPluginInstance& p);
} // namespace plugtest

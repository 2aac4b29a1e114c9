#pragma once
// Helpers of the program store and host state tests: programs made here (a bank of distinct
// sounds), a listener that records what it is told, and the values a processor holds.
#include "processor/ZelAudioProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace progtest
{
/** Records every notification of the program store as a short text ("changed 3", "loaded",
    "modified 1", "order", "name 2", "knob 0", "bypass 2 1"). */
struct RecordingListener : ZelAudioProcessor::Listener
{
    std::vector<std::string> events;
    void currentProgramChanged (int index) override
    {
        events.push_back ("changed " + std::to_string (index));
    }
    void programOrderChanged() override { events.push_back ("order"); }
    void programNameChanged (int index) override { events.push_back ("name " + std::to_string (index)); }
    void programLoaded() override { events.push_back ("loaded"); }
    void knobModeChanged (int mode) override { events.push_back ("knob " + std::to_string (mode)); }
    void programModifiedChanged (bool modified) override
    {
        events.push_back (modified ? "modified 1" : "modified 0");
    }
    void fxBypassChanged (int unit, bool on) override
    {
        events.push_back ("bypass " + std::to_string (unit) + (on ? " 1" : " 0"));
    }
    int count (const std::string& event) const;
};

/** The element of a synth parameter (by row id) or of an effect parameter (slot 0..4, tag). */
juce::XmlElement* synthParameter (juce::XmlElement& program, const char* id);
juce::XmlElement* fxParameter (juce::XmlElement& program, int slot, const char* tag);
void setElementText (juce::XmlElement* element, const juce::String& text);

/** A program element of the processor's present sound with the given name, author and the four
    oscillators transposed by semitones; phaser Speed = speed; digest filled in. */
std::unique_ptr<juce::XmlElement> makeProgram (ZelAudioProcessor& p, const juce::String& name, int semitones,
                                               float speed = 1.0f, const juce::String& author = "Maker");

/** Replaces the bank with count programs "P0".."P<count-1>" (program k transposed by k - 3
    semitones, phaser speed 1 + k / 10). */
void fillBank (ZelAudioProcessor& p, int count);

/** The names of the bank programs, joined with ",". */
std::string bankNames (ZelAudioProcessor& p);

/** The plain values of all host parameters, of the engine's 200 parameters and of every unit
    parameter in chain order. */
std::vector<float> hostValues (const ZelAudioProcessor& p);
std::vector<float> soundValues (ZelAudioProcessor& p);

/** getStateInformation as a byte string. */
std::string stateOf (ZelAudioProcessor& p);
void setState (ZelAudioProcessor& p, const std::string& bytes);
} // namespace progtest

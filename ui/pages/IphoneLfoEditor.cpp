/*
 * Builds the page of two LFOs and keeps its lamps and its rate or beat knobs up to date. The
 * constructor binds the controls, and a timer tick then copies each LFO's mean from the engine to
 * its lamp. A parameter change does not touch the knobs directly: it sets an atomic flag, and the
 * next tick takes the flag and chooses which knob to show. That keeps component work on the
 * timer's side, whichever thread reports the change.
 */
#include "ui/pages/IphoneLfoEditor.h"

#include "engine/ZelCore.h"

using namespace sectionpage;

namespace
{
// Host parameters of LFO 1 and LFO 2.
constexpr int waveformParameter[] = {76, 80};
// Like the other tables here, indexed by LFO from 0. Waveform, key sync, tempo sync and speed form
// two runs of four, 76 to 79 and 80 to 83; the beat numbers stand apart.
constexpr int keySyncParameter[] = {77, 81};
constexpr int tempoSyncParameter[] = {78, 82};
constexpr int speedParameter[] = {79, 83};
constexpr int beatParameter[] = {138, 139};

constexpr juce::uint32 lampColour = 0xffff0000;
} // namespace

IphoneLfoEditor::IphoneLfoEditor (ZelAudioProcessor& p, IphoneEditorBase::FlickListener* flickListener)
    : IphoneEditorBase (p, flickListener), controls (*this, FontSet::plain)
{
    const auto left = juce::Justification::centredLeft;
    controls.title ("lfo1Title", "LFO 1", at (8, 8, 88, 24));
    rateKnob[0] = controls.knob ("lfo1Rate", centred (-164, 80, 56, 56), 0, 10, 0.1, thumb::green);
    rateKnob[1] = controls.knob ("lfo2Rate", centred (108, 80, 56, 56), 0, 10, 0.1, thumb::green);
    auto* keySync1 = controls.toggle ("lfo1KeySync", "NOTE", centred (-92, 80, 80, 24));
    auto* tempoSync1 = controls.toggle ("lfo1TempoSync", "BPM", centred (-92, 112, 80, 24));
    auto* keySync2 = controls.toggle ("lfo2KeySync", "NOTE", centred (180, 80, 80, 24));
    auto* tempoSync2 = controls.toggle ("lfo2TempoSync", "BPM", centred (180, 112, 80, 24));
    controls.title ("lfo2Title", "LFO 2", centred (8, 8, 88, 24));
    auto* waveform1 =
        controls.comboBox ("lfo1Waveform", centred (-252, 96, 72, 24), left, {"SAW", "TRI", "SQU"});
    auto* waveform2 =
        controls.comboBox ("lfo2Waveform", centred (20, 96, 72, 24), left, {"SAW", "TRI", "SQU"});
    controls.caption ("lfo1WaveCaption", "WAVE", centred (-252, 48, 72, 24));
    controls.caption ("lfo1RateCaption", "RATE", centred (-172, 48, 72, 24));
    controls.caption ("lfo1SyncCaption", "SYNC", centred (-92, 48, 72, 24));
    controls.caption ("lfo2WaveCaption", "WAVE", centred (20, 48, 72, 24));
    controls.caption ("lfo2RateCaption", "RATE", centred (100, 48, 72, 24));
    controls.caption ("lfo2SyncCaption", "SYNC", centred (180, 48, 72, 24));
    // The lamps overlap the top-right corner of the knob place.
    lamp[0] = controls.add ("lfo1Lamp", std::make_unique<ZelLed>(), centred (-114, 78, 8, 8));
    lamp[1] = controls.add ("lfo2Lamp", std::make_unique<ZelLed>(), centred (158, 78, 8, 8));
    // Each beat knob shares its rate knob's place; one of the two is shown at a time.
    beatKnob[0] = controls.knob ("lfo1Beat", centred (-164, 80, 56, 56), 0, 22, 1, thumb::green);
    beatKnob[1] = controls.knob ("lfo2Beat", centred (108, 80, 56, 56), 0, 22, 1, thumb::green);
    for (auto* l : lamp)
        l->setLampColour (juce::Colour (lampColour));

    // The knob pointers must be set by now, because applyVisibility() uses them without a check.
    visibilityRecheckPending.store (false);
    applyVisibility();

    registerControl (speedParameter[0], rateKnob[0]);
    registerControl (speedParameter[1], rateKnob[1]);
    registerControl (waveformParameter[0], waveform1);
    registerControl (waveformParameter[1], waveform2);
    registerControl (keySyncParameter[0], keySync1);
    registerControl (keySyncParameter[1], keySync2);
    registerControl (tempoSyncParameter[0], tempoSync1);
    registerControl (tempoSyncParameter[1], tempoSync2);
    registerControl (beatParameter[0], beatKnob[0]);
    registerControl (beatParameter[1], beatKnob[1]);

    // JUCE does not take ownership of a look-and-feel, so it is a member declared before the
    // controls and is destroyed after them.
    for (auto* knob : beatKnob)
        knob->setLookAndFeel (&bpmLookAndFeel);

    setSize (pageWidth, pageHeight);
    initialise();
}

IphoneLfoEditor::~IphoneLfoEditor() = default;

void IphoneLfoEditor::applyVisibility()
{
    for (int k = 0; k < numLfos; ++k)
    {
        // The switch is read as a float and split at the middle: 0 shows the rate knob, 1 the beat
        // knob.
        const bool synced = processor.getParameterValue (tempoSyncParameter[k]) >= 0.5f;
        beatKnob[k]->setVisible (synced);
        rateKnob[k]->setVisible (!synced);
    }
}

void IphoneLfoEditor::timerCallback()
{
    IphoneEditorBase::timerCallback();

    auto& engine = processor.getEngine();
    for (int k = 0; k < numLfos; ++k)
    {
        // The take returns the previous mean when nothing was rendered since the last tick.
        const float mean = engine.getLfoMean (k);
        lamp[k]->setLevel (mean); // repaints only when the level changed
    }

    // The flag is read and cleared in one step before the parameters are read. A change that lands
    // during applyVisibility() sets it again and is handled on the next tick; clearing it
    // afterwards could lose that change.
    if (visibilityRecheckPending.exchange (false))
        applyVisibility();
}

void IphoneLfoEditor::parameterValueChanged (int parameterIndex, float newValue)
{
    IphoneEditorBase::parameterValueChanged (parameterIndex, newValue);
    // Set for a change of any parameter, not just tempo sync; a recheck that finds the same state
    // leaves the knobs as they are. Several changes between two ticks lead to one recheck.
    visibilityRecheckPending.store (true);
}

void IphoneLfoEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void IphoneLfoEditor::resized()
{
    controls.layout();
}

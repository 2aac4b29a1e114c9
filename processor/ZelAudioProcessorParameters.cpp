// Host parameters of the processor: creation from the parameter tables, value access, the effect
// offsets and the modified tracking against the values of the last program load.
#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"
#include "processor/HostState.h"

#include <cmath>

namespace
{
/** Exact float comparison in which a NaN never differs. */
bool valuesDiffer (float a, float b) noexcept
{
    return a < b || a > b;
}

// The row's type picks the JUCE class. A type without a case of its own ends as a float parameter,
// and so does a choice row that has no choices. The caller owns the result.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id, const ParameterInfo& row,
                                                           const char* const* choices, int numChoices)
{
    const juce::ParameterID parameterId{id, 1};
    const juce::String name = juce::String::fromUTF8 (row.name);
    const juce::String label = juce::String::fromUTF8 (row.unit != nullptr ? row.unit : "");

    switch (row.type)
    {
    case Switch:
        // The default arrives as a float and counts as on from 0.5 upwards: 0.5 gives on, 0.49
        // gives off.
        return std::make_unique<juce::AudioParameterBool> (
            parameterId, name, row.defaultValue >= 0.5f,
            juce::AudioParameterBoolAttributes().withLabel (label).withStringFromValueFunction (
                [] (bool on, int) { return juce::String (on ? "On" : "Off"); }));

    case Choice:
        if (choices != nullptr && numChoices > 0)
        {
            juce::StringArray items;
            for (int i = 0; i < numChoices; ++i)
                items.add (juce::String::fromUTF8 (choices[i]));
            // The default is cut to a whole number and held inside the list: with four choices,
            // 2.9 selects entry 2 and 7 selects entry 3.
            const int defaultIndex = juce::jlimit (0, numChoices - 1, (int)row.defaultValue);
            return std::make_unique<juce::AudioParameterChoice> (
                parameterId, name, items, defaultIndex,
                juce::AudioParameterChoiceAttributes().withLabel (label));
        }
        break; // a choice row without choices is published as a number

    case Integer:
        return std::make_unique<juce::AudioParameterInt> (
            parameterId, name, (int)row.minValue, (int)row.maxValue, (int)row.defaultValue,
            juce::AudioParameterIntAttributes().withLabel (label).withStringFromValueFunction (
                [] (int value, int) { return juce::String (value); }));

    default:
        break;
    }

    // Interval 0 leaves the range without steps and skew 1 keeps it linear, so a host value of 0.5
    // lies midway between minimum and maximum.
    return std::make_unique<juce::AudioParameterFloat> (
        parameterId, name, juce::NormalisableRange<float> (row.minValue, row.maxValue, 0.0f, 1.0f),
        row.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
            [] (float value, int) { return hoststate::formatGeneral (value); }));
}
} // namespace

// Host indices follow the order of the addParameter calls: the synth rows first, then the effect
// units one after another. hostParameters, hostTargets, snapshot and differs share that index, and
// getFxParameterOffset counts on the same order, so a change here must keep them in step.
void ZelAudioProcessor::createParameters()
{
    for (int i = 0; i < numSynthParameters; ++i)
    {
        int numChoices = 0;
        const char* const* choices = ::getParameterChoices (i, numChoices);
        // LV2 names a parameter by a URI made from its identifier, in which a name cannot begin
        // with a digit (the framework would turn "1" and "2" into the same "_"): there the
        // identifiers carry a letter in front.
        const juce::String id = (wrapperType == wrapperType_LV2 ? "p" : "") + juce::String (i);
        auto parameter = makeParameter (id, *::getParameterInfo (i), choices, numChoices);
        // The table keeps a plain pointer, taken before release() hands the ownership to the
        // processor. The null unit in the target below stands for the synth engine.
        hostParameters.push_back (parameter.get());
        hostTargets.push_back ({nullptr, i});
        addParameter (parameter.release());
    }

    for (size_t u = 0; u < effectUnits.size(); ++u)
    {
        NxfxCore& unit = *effectUnits[u];
        for (int j = 0; j < unit.getNumParameters(); ++j)
        {
            int numChoices = 0;
            const char* const* choices = unit.getParameterChoices (j, &numChoices);
            // Unit 2, parameter 5 becomes "Fx2,5". The identifier is made of positions, so moving
            // a unit or a parameter renames it for the host.
            const juce::String id = "Fx" + juce::String ((int)u) + "," + juce::String (j);
            auto parameter = makeParameter (id, *unit.getParameterInfo (j), choices, numChoices);
            hostParameters.push_back (parameter.get());
            hostTargets.push_back ({&unit, j});
            addParameter (parameter.release());
        }
    }

    parameterCount = (int)hostParameters.size();
    snapshot.assign ((size_t)parameterCount, 0.0f);
    differs.assign ((size_t)parameterCount, 0);

    // Listening starts last, because a callback reads the tables and indexes snapshot and differs,
    // which must have their full size by then.
    for (auto* parameter : hostParameters)
        parameter->addListener (this);
}

// Converts the host's normalised value to the parameter's own range, clamped to 0..1 first. The
// index is not checked here; callers must pass a valid one.
float ZelAudioProcessor::plainValueOf (int index) const
{
    const auto* parameter = hostParameters[(size_t)index];
    return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
}

// Asks the engine or the unit, where plainValueOf asks the host parameter. The two can differ
// slightly, since the host's value has been through 0..1 and back. The index is not checked here
// either.
float ZelAudioProcessor::currentValueOf (int index) const
{
    const HostTarget& target = hostTargets[(size_t)index];
    return target.unit != nullptr ? target.unit->getParameter (target.index)
                                  : engine->getParameter (target.index);
}

// Runs on whichever thread changed the parameter. The float passed in is normalised and is ignored
// in favour of the plain value, which goes to the engine or unit at once, whatever the thread.
void ZelAudioProcessor::parameterValueChanged (int index, float)
{
    if (index < 0 || index >= parameterCount)
        return;

    const float value = plainValueOf (index);
    const HostTarget& target = hostTargets[(size_t)index];
    if (target.unit != nullptr)
        target.unit->setParameter (target.index, value, 0);
    else
        engine->setParameter ((uint32_t)target.index, value);

    // A host's own thread: the rest waits for the message thread (HostChangeWatch).
    if (!onMessageThread())
    {
        // updateModifiedMark writes differs without a lock and calls the listeners, so off the
        // message thread only this flag is raised.
        hostThreadChangedParameter.store (true, std::memory_order_release);
        return;
    }
    updateModifiedMark (index);
}

namespace
{
// The message thread's id, taken on that thread; null until then. Host automation asks for it on
// the audio thread, where MessageManager::isThisTheMessageThread() would lock a mutex.
std::atomic<juce::Thread::ThreadID> messageThreadId{nullptr};
} // namespace

void ZelAudioProcessor::rememberMessageThread()
{
    const auto take = []
    { messageThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_release); };
    // Without a message manager nothing is stored, and onMessageThread() goes on answering false.
    if (juce::MessageManager::existsAndIsCurrentThread())
        take();
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync (take); // constructed on another thread: the message thread tells it
}

bool ZelAudioProcessor::onMessageThread() noexcept
{
    // While the id is still null the answer is false, so a parameter change is then treated like
    // one from a host thread and its mark is deferred.
    const auto id = messageThreadId.load (std::memory_order_acquire);
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

// A negative index compares the whole table again, any other just that entry: 5 runs from 5 to 6.
// Listeners are called each time, even when the result has not changed.
void ZelAudioProcessor::updateModifiedMark (int index)
{
    for (int i = index < 0 ? 0 : index, end = index < 0 ? parameterCount : index + 1; i < end; ++i)
        differs[(size_t)i] = valuesDiffer (plainValueOf (i), snapshot[(size_t)i]) ? 1 : 0;

    int differing = 0;
    // The flags are 0 or 1, so the sum counts the differing parameters. Turning the last one back
    // to its snapshot value clears the mark again.
    for (const auto flag : differs)
        differing += flag;
    parametersModified = differing > 0;
    modified = parametersModified || nameModified;

    const bool nowModified = modified;
    callListeners ([nowModified] (Listener& l) { l.programModifiedChanged (nowModified); });
}

void ZelAudioProcessor::setParameterValue (int index, float plainValue)
{
    if (index < 0 || index >= parameterCount)
        return;
    // The value reaches the engine or unit through the listener: the notification calls
    // parameterValueChanged before it returns.
    auto* parameter = hostParameters[(size_t)index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float ZelAudioProcessor::getParameterValue (int index) const
{
    if (index < 0 || index >= parameterCount)
        return 0.0f;
    return plainValueOf (index);
}

bool ZelAudioProcessor::parameterDiffers (int index) const noexcept
{
    return index >= 0 && index < parameterCount && differs[(size_t)index] != 0;
}

// Adds up the sizes of the units in front: after units with 3 and 5 parameters, the third starts
// at numSynthParameters + 8. The first unit with the name wins; an unknown name gives -1.
int ZelAudioProcessor::getFxParameterOffset (const juce::String& unitName) const
{
    int offset = numSynthParameters;
    for (const auto& unit : effectUnits)
    {
        if (juce::String::fromUTF8 (unit->getName().c_str()) == unitName)
            return offset;
        offset += unit->getNumParameters();
    }
    return -1;
}

void ZelAudioProcessor::bypassFxUnit (const juce::String& unitName)
{
    const int offset = getFxParameterOffset (unitName);
    // Writes to the first parameter of the unit, so that one has to be its bypass switch.
    if (offset >= 0)
        setParameterValue (offset, 1.0f);
}

// Takes the sound side's values as the new reference. The combined modified flag and the name part
// stay as they are until updateModifiedState.
void ZelAudioProcessor::takeValueSnapshot()
{
    for (int i = 0; i < parameterCount; ++i)
        snapshot[(size_t)i] = currentValueOf (i);
    std::fill (differs.begin(), differs.end(), (uint8_t)0);
    parametersModified = false;
}

// Each call comes back through parameterValueChanged, so the engine or unit receives its own value
// again after the trip through 0..1.
void ZelAudioProcessor::pushValuesToHost()
{
    for (int i = 0; i < parameterCount; ++i)
        setParameterValue (i, currentValueOf (i));
}

// Compares the sound side's values, not the host's as updateModifiedMark does, and renews the name
// part too. No listener is called; the caller gets the result.
bool ZelAudioProcessor::updateModifiedState()
{
    bool anyDiffers = false;
    for (int i = 0; i < parameterCount; ++i)
    {
        const bool d = valuesDiffer (currentValueOf (i), snapshot[(size_t)i]);
        differs[(size_t)i] = d ? 1 : 0;
        anyDiffers = anyDiffers || d;
    }
    parametersModified = anyDiffers;

    // While a program browser holds a program, this is the held program's name.
    nameModified = getCurrentProgramName() != loadedProgramName;
    modified = parametersModified || nameModified;
    return modified;
}

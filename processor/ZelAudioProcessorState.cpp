// The host state of the processor: the current program (the held one while a browser holds a
// program) plus eighteen setting elements in one block. Restoring applies sound and program at
// once and posts the view settings to the message thread. Message thread only.
#include "processor/ZelAudioProcessor.h"

#include "engine/ZelCore.h"
#include "processor/HostState.h"

#include <optional>
#include <utility>
#include <vector>

/** The view settings and bypass overrides of a restored state, applied after the restore. */
struct ZelAudioProcessor::RestoredUiSettings
{
    std::optional<int> knobMode;
    std::optional<bool> mobileEditor;
    std::optional<int> mobileEditorSize, desktopEditorSize;
    std::vector<std::pair<int, bool>> bypassPairs; // (unit, flag) in element order
    bool sizeValid = false;
    int editorWidth = -1, editorHeight = -1;

    bool any() const
    {
        return knobMode || mobileEditor || mobileEditorSize || desktopEditorSize || !bypassPairs.empty() ||
               sizeValid;
    }
};

namespace
{
/** Controller numbers are stored without a range check (one outside 0..127 never matches); the
    bound only keeps the engine's "number + 32" comparison from overflowing. */
int boundedControllerNumber (int number)
{
    return juce::jlimit (-100000, 100000, number);
}
} // namespace

void ZelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto root = holding && heldProgram != nullptr ? std::make_unique<juce::XmlElement> (*heldProgram)
                                                  : createCurrentProgramXml();

    hoststate::Settings settings;
    settings.programIndex = currentProgramIndex;
    settings.tuningHz = engine->getMasterTuneHz();
    settings.midiProgramChangeFilter = getMidiProgramChangeFilter();
    settings.mobileEditor = mobileEditor;
    settings.mobileEditorSize = mobileEditorSize;
    settings.desktopEditorSize = desktopEditorSize;
    settings.editorWidth = editorWidth;
    settings.editorHeight = editorHeight;
    settings.knobMode = knobMode;
    settings.backgroundAudio = backgroundAudio;
    settings.breathCC = engine->getBreathCC();
    settings.vibratoCC = engine->getVibratoCC();
    settings.glideCC = engine->getGlideCC();
    for (int u = 0; u < numFxUnits; ++u)
        settings.fxBypass[(size_t)u] = getFxBypass (u);

    hoststate::appendSettingElements (*root, settings);
    hoststate::writeBlock (*root, destData);
}

void ZelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = hoststate::readBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;
    const hoststate::RestoredSettings restored = hoststate::readSettingElements (*xml);

    if (restored.programIndex && *restored.programIndex >= 0 && *restored.programIndex < getNumPrograms())
        setCurrentProgram (*restored.programIndex);
    if (restored.knobMode)
        knobMode = *restored.knobMode;
    if (restored.breathCC)
        engine->setBreathCC (boundedControllerNumber (*restored.breathCC));
    if (restored.vibratoCC)
        engine->setVibratoCC (boundedControllerNumber (*restored.vibratoCC));
    if (restored.glideCC)
        engine->setGlideCC (boundedControllerNumber (*restored.glideCC));
    if (restored.backgroundAudio)
        backgroundAudio = *restored.backgroundAudio;
    if (restored.tuningHz)
        engine->setMasterTuneHz (*restored.tuningHz);
    if (restored.midiProgramChangeFilter)
        setMidiProgramChangeFilter (*restored.midiProgramChangeFilter);
    if (restored.mobileEditor)
        mobileEditor = *restored.mobileEditor;
    if (restored.mobileEditorSize)
        mobileEditorSize = *restored.mobileEditorSize;
    if (restored.desktopEditorSize)
        desktopEditorSize = *restored.desktopEditorSize;
    if (restored.editorWidth)
        editorWidth = *restored.editorWidth;
    if (restored.editorHeight)
        editorHeight = *restored.editorHeight;

    RestoredUiSettings ui;
    for (int u = 0; u < numFxUnits; ++u)
        if (const auto flag = restored.fxBypass[(size_t)u])
        {
            bypassOverrides[(size_t)u].store (*flag ? 1 : 0, std::memory_order_relaxed);
            ui.bypassPairs.emplace_back (u, *flag);
        }

    // The stored program replaces the bank program selected above, without a new snapshot: a
    // state saved with an edited program restores as modified.
    loadProgramXml (*xml, true);
    updateModifiedState();

    ui.knobMode = restored.knobMode;
    ui.mobileEditor = restored.mobileEditor;
    ui.mobileEditorSize = restored.mobileEditorSize;
    ui.desktopEditorSize = restored.desktopEditorSize;
    ui.sizeValid = restored.editorWidth.value_or (0) > 0 && restored.editorHeight.value_or (0) > 0;
    ui.editorWidth = restored.editorWidth.value_or (-1);
    ui.editorHeight = restored.editorHeight.value_or (-1);
    if (!ui.any())
        return;

    callOnMessageThreadWhileAlive ([ui = std::move (ui)] (ZelAudioProcessor& processor)
                                   { processor.applyRestoredUiSettings (ui); });
}

void ZelAudioProcessor::applyRestoredUiSettings (const RestoredUiSettings& ui)
{
    if (ui.knobMode)
        setKnobMode (*ui.knobMode);
    if (ui.mobileEditor)
        setMobileEditor (*ui.mobileEditor);
    if (ui.mobileEditorSize)
        setMobileEditorSize (*ui.mobileEditorSize);
    if (ui.desktopEditorSize)
        setDesktopEditorSize (*ui.desktopEditorSize);
    for (const auto& [unit, flag] : ui.bypassPairs)
        setFxBypass (unit, flag);
    if (ui.sizeValid)
        setOpenEditorPendingSize (ui.editorWidth, ui.editorHeight);
}

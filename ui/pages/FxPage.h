#pragma once
// What the effect pages share: binding a unit's controls at the unit's host parameter offset, and
// following the unit's bypass override (the controls are disabled while it is on).
#include "ui/IphoneEditorBase.h"

#include <initializer_list>
#include <vector>

namespace fxpage
{
/** Binds controlsInUnitOrder[k] to host parameter offset + k (k = 0 is the unit's Bypass). An
    offset below 0 (no unit of that name) binds nothing. */
void bindUnit (IphoneEditorBase& page, int offset,
               std::initializer_list<juce::Component*> controlsInUnitOrder);

/** Keeps a page's override-controlled controls enabled exactly while the processor's bypass
    override of one unit is off. Lives inside the page it serves. Message thread; a notification
    that arrives on another thread is handed to the message thread. */
class BypassFollower
{
public:
    BypassFollower (juce::Component& page, ZelAudioProcessor& processor, int unit);

    /** The controls that the override disables (the BYPASS toggle and the knobs). */
    void setControls (std::initializer_list<juce::Component*> controls);

    /** Enables or disables the controls from the processor's present flag. */
    void applyCurrentFlag();

    /** The page's fxBypassChanged: acts only on this page's unit. */
    void bypassChanged (int unit, bool bypassed);

    int getUnit() const noexcept { return unit; }

private:
    void apply (bool bypassed);

    ZelAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> page; // made on the message thread, copied anywhere
    const int unit;
    std::vector<juce::Component*> controls; // not owned; children of the page
};
} // namespace fxpage

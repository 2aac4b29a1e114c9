#include "ui/pages/FxPage.h"

namespace fxpage
{
void bindUnit (IphoneEditorBase& page, int offset,
               std::initializer_list<juce::Component*> controlsInUnitOrder)
{
    jassert (offset >= 0); // the unit names of the pages are fixed, so the unit is always found
    if (offset < 0)
        return;
    int k = 0;
    for (auto* control : controlsInUnitOrder)
        page.registerControl (offset + k++, control);
}

BypassFollower::BypassFollower (juce::Component& p, ZelAudioProcessor& proc, int u)
    : processor (proc), page (&p), unit (u)
{
}

void BypassFollower::setControls (std::initializer_list<juce::Component*> newControls)
{
    controls.assign (newControls.begin(), newControls.end());
}

void BypassFollower::applyCurrentFlag()
{
    apply (processor.getFxBypass (unit));
}

void BypassFollower::bypassChanged (int changedUnit, bool bypassed)
{
    if (changedUnit != unit)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        apply (bypassed);
        return;
    }
    // A host may restore its state off the message thread: enable the controls there, from the
    // flag as it is by then.
    juce::MessageManager::callAsync (
        [safePage = page, this]
        {
            if (safePage != nullptr)
                applyCurrentFlag();
        });
}

void BypassFollower::apply (bool bypassed)
{
    // The toggle keeps showing the unit's Bypass parameter; only its input is blocked.
    for (auto* control : controls)
        control->setEnabled (!bypassed);
}
} // namespace fxpage

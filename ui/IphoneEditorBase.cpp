/*
 * Ties controls to parameters through a list of bindings and keeps both sides in step. User input
 * goes from the control callbacks to the processor. Changes of a parameter only set a flag and
 * request an update, and handleAsyncUpdate later brings the bound controls up to date without
 * notifying anyone, so no change runs in circles. Separately, mouse events on the page are turned
 * into swipe messages with a distance and a speed for the flick listener, if there is one.
 */
#include "ui/IphoneEditorBase.h"

#include "nxjuce/widgets/NxLed.h"

IphoneEditorBase::IphoneEditorBase (ZelAudioProcessor& p, FlickListener* listener)
    : MainComponentBase (p), flickListener (listener)
{
    processor.addListener (this);
}

IphoneEditorBase::~IphoneEditorBase()
{
    // The processor and the parameters must let go of this object before the bindings are cleared,
    // or a late notification would reach an editor that is being taken apart.
    detachFromProcessor();
    const auto& parameters = processor.getParameters();
    for (const auto& binding : bindings)
        if (juce::isPositiveAndBelow (binding->parameterIndex, parameters.size()))
            parameters[binding->parameterIndex]->removeListener (this);
    bindings.clear();
}

// Several controls may share one parameter, but a control should be registered once, since
// findBinding returns the first match. Controls must be registered before initialise, which fills
// only the combo boxes that have a binding.
void IphoneEditorBase::registerControl (int parameterIndex, juce::Component* control)
{
    bindings.push_back (std::make_unique<ControlBinding> (parameterIndex, control));
    // A binding with a negative index stands for no parameter: every handler ignores it.
    if (auto* parameter = processor.getParameters()[parameterIndex];
        parameter != nullptr && parameterIndex >= 0)
        parameter->addListener (this);
}

// The result is -1 both for an unknown control and for one that was bound to -1.
int IphoneEditorBase::getParameterIndexOf (const juce::Component* control) const
{
    const auto* binding = findBinding (control);
    return binding != nullptr ? binding->parameterIndex : -1;
}

ControlBinding* IphoneEditorBase::findBinding (const juce::Component* control) const
{
    for (const auto& binding : bindings)
        if (binding->control == control)
            return binding.get();
    return nullptr;
}

// Treats a missing binding and one without a parameter alike, so the control callbacks need a
// single null check before they use the index.
ControlBinding* IphoneEditorBase::findBoundParameter (const juce::Component* control) const
{
    auto* binding = findBinding (control);
    return binding != nullptr && binding->parameterIndex >= 0 ? binding : nullptr;
}

//==================================================================================================
// Shared control callbacks

void IphoneEditorBase::sliderValueChanged (juce::Slider* slider)
{
    if (auto* binding = findBoundParameter (slider))
        processor.setParameterValue (binding->parameterIndex, (float)slider->getValue());
}

void IphoneEditorBase::sliderDragStarted (juce::Slider* slider)
{
    // The start and end of a drag are passed on as a pair, which lets the host treat the values
    // between them as one gesture.
    if (auto* binding = findBoundParameter (slider))
        processor.getParameters()[binding->parameterIndex]->beginChangeGesture();
}

void IphoneEditorBase::sliderDragEnded (juce::Slider* slider)
{
    if (auto* binding = findBoundParameter (slider))
        processor.getParameters()[binding->parameterIndex]->endChangeGesture();
}

void IphoneEditorBase::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (auto* binding = findBoundParameter (comboBox))
    {
        const int selected = comboBox->getSelectedItemIndex();
        // The index is -1 when no item is selected, and that must not reach the parameter.
        if (selected >= 0)
            processor.setParameterValue (binding->parameterIndex, (float)selected);
    }
}

void IphoneEditorBase::buttonClicked (juce::Button* button)
{
    // The click handler may close or replace this editor, so its survival is checked before any
    // member is used again.
    juce::Component::SafePointer<juce::Component> self (this);
    handleButtonClick (button);
    if (self == nullptr)
        return;
    // Only toggles write a value here; other buttons are left to handleButtonClick.
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (button))
        if (auto* binding = findBoundParameter (toggle))
            processor.setParameterValue (binding->parameterIndex, toggle->getToggleState() ? 1.0f : 0.0f);
}

//==================================================================================================

void IphoneEditorBase::initialise()
{
    MainComponentBase::initialise();

    const auto& parameters = processor.getParameters();
    // Goes over the direct children only. Combo boxes bound to a choice parameter get its texts,
    // and labels let the mouse through so that a swipe can begin on one of them.
    for (auto* child : getChildren())
    {
        if (auto* comboBox = dynamic_cast<juce::ComboBox*> (child))
        {
            auto* binding = findBinding (comboBox);
            if (binding == nullptr)
                continue;
            // A negative index yields null here, so such a combo box keeps the items it has.
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters[binding->parameterIndex]);
            if (choice == nullptr)
                continue;
            // Cleared without notification: a change message would come back after the refresh
            // below and write the refreshed choice to the host as if the user had picked it.
            comboBox->clear (juce::dontSendNotification);
            // Item ids start at 1 because a ComboBox uses 0 for "nothing selected".
            for (int k = 0; k < choice->choices.size(); ++k)
                if (choice->choices[k].isNotEmpty())
                    comboBox->addItem (choice->choices[k], k + 1);
        }
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setInterceptsMouseClicks (false, false);
    }

    knobModeChanged (processor.getKnobMode());
    refreshAllControls();
}

// Marks every binding, changed or not, and leaves the work to the next asynchronous update.
void IphoneEditorBase::refreshAllControls()
{
    for (auto& binding : bindings)
        binding->needsRefresh = true;
    triggerAsyncUpdate();
}

// The host may change parameters on a thread other than the message thread, so no control is
// touched here. The flag is stored before the update is requested, so that the update finds it.
void IphoneEditorBase::markBindingsOf (int parameterIndex) noexcept
{
    if (juce::isPositiveAndBelow (parameterIndex, maxHostParameters))
        changedParameters[(size_t)parameterIndex].store (true, std::memory_order_release);
    requestRefresh();
}

void IphoneEditorBase::parameterValueChanged (int parameterIndex, float)
{
    markBindingsOf (parameterIndex);
}

void IphoneEditorBase::handleAsyncUpdate()
{
    MainComponentBase::handleAsyncUpdate();
    // The parameters that changed since the last update mark their bindings.
    for (const auto& binding : bindings)
    {
        const int index = binding->parameterIndex;
        // The exchange reads and clears the flag in one step, so only the first binding of a
        // parameter sees it set. That one marks all the others: with two controls on parameter 7,
        // both are refreshed.
        if (juce::isPositiveAndBelow (index, maxHostParameters) &&
            changedParameters[(size_t)index].exchange (false, std::memory_order_acquire))
            for (auto& other : bindings)
                if (other->parameterIndex == index)
                    other->needsRefresh = true;
    }
    for (auto& binding : bindings)
    {
        // Cleared before the value is read, so a refresh asked for in the meantime is kept for the
        // next update instead of being lost.
        if (!binding->needsRefresh.exchange (false))
            continue;
        if (binding->control != nullptr && binding->parameterIndex >= 0)
            refreshControl (*binding->control, processor.getParameterValue (binding->parameterIndex));
    }
}

// Shows a value without sending a change, which would otherwise be written back to the processor
// as if the user had made it.
void IphoneEditorBase::refreshControl (juce::Component& control, float value)
{
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&control))
        toggle->setToggleState (value >= 0.5f, juce::dontSendNotification);
    else if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->setValue (value, juce::dontSendNotification);
    else if (auto* comboBox = dynamic_cast<juce::ComboBox*> (&control))
    {
        const int position = (int)value;
        // A position outside the list gives id 0, which shows no selection.
        const int id =
            juce::isPositiveAndBelow (position, comboBox->getNumItems()) ? comboBox->getItemId (position) : 0;
        comboBox->setSelectedId (id, juce::dontSendNotification);
    }
    else if (auto* lamp = dynamic_cast<nxjuce::NxLed*> (&control))
    {
        const int frames = lamp->getNumFrames();
        // The parameter holds a frame number and the lamp wants 0..1: with 5 frames, value 2 gives
        // 0.5. A single frame would divide by zero and so gets 0.
        const float lampValue = frames != 1 ? value / (float)(frames - 1) : 0.0f;
        if (lamp->getValue() != lampValue)
            lamp->setValue (lampValue);
    }
}

//==================================================================================================
// Swipe gesture

int IphoneEditorBase::dragDistance (const juce::MouseEvent& event)
{
    return juce::roundToInt (event.position.x - event.mouseDownPosition.x);
}

int IphoneEditorBase::steadyX (const juce::MouseEvent& event) const
{
    // While a page frame drags the page with the finger, the page's own coordinates move with the
    // pointer and its steps would read 0: the steps are measured in the parent's coordinates, which
    // have the page's scale but stay put.
    const auto onScreen = event.getScreenPosition();
    if (auto* parent = getParentComponent())
        return juce::roundToInt (parent->getLocalPoint (nullptr, onScreen).x);
    return juce::roundToInt (onScreen.x);
}

// Records the movement and the time since the previous event, overwriting the oldest entry once
// the ring is full. sampleCount keeps rising past the ring size; flickVelocity limits it.
void IphoneEditorBase::storeStep (const juce::MouseEvent& event)
{
    const int x = steadyX (event);
    const juce::int64 time = event.eventTime.toMilliseconds();
    stepX[(size_t)ringIndex] = x - lastX;
    stepTime[(size_t)ringIndex] = (int)(time - lastTime);
    ++sampleCount;
    lastX = x;
    // The mask wraps the index only if flickRingSize is a power of two: with 8 entries, 7 + 1
    // becomes 0.
    ringIndex = (ringIndex + 1) & (flickRingSize - 1);
    lastTime = time;
}

// Adds up steps from the newest backwards until they cover the time window, so the speed is that
// of the last stretch and not of the whole drag. Steps of 12 and 8 pixels over 10 ms each give 20
// / 20 = 1 pixel per ms. Negative means to the left.
float IphoneEditorBase::flickVelocity() const noexcept
{
    int sumX = 0, sumTime = 0;
    const int steps = juce::jmin (sampleCount, flickRingSize);
    for (int i = 1; i <= steps; ++i)
    {
        // ringIndex is the next slot to be written, so one before it is the newest; the mask also
        // turns -1 into the last slot.
        const auto slot = (size_t)((ringIndex - i) & (flickRingSize - 1));
        sumX += stepX[slot];
        sumTime += stepTime[slot];
        if (sumTime >= flickVelocityWindowMs)
            break;
    }
    // All steps may fall in the same millisecond, and the speed is then 0.
    return sumTime > 0 ? (float)sumX / (float)sumTime : 0.0f;
}

void IphoneEditorBase::mouseDown (const juce::MouseEvent& event)
{
    if (flickListener == nullptr)
        return;
    // The old steps stay in the ring, but with a count of 0 they are not read. The first step is
    // measured from this press.
    ringIndex = 0;
    sampleCount = 0;
    lastX = steadyX (event);
    lastTime = event.eventTime.toMilliseconds();
    flickListener->flickStarted();
}

void IphoneEditorBase::mouseDrag (const juce::MouseEvent& event)
{
    if (flickListener == nullptr)
        return;
    // Stored before the listener is told, because the listener may move the page and the event's
    // screen position is worked out from where the page is now.
    storeStep (event);
    flickListener->flickMoved (dragDistance (event));
}

void IphoneEditorBase::mouseUp (const juce::MouseEvent& event)
{
    if (flickListener == nullptr)
        return;
    // The release counts as a step too, so a finger that rests before lifting adds time without
    // distance and lowers the speed.
    storeStep (event);
    flickListener->flickEnded (dragDistance (event), flickVelocity());
}

#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The page of two modulation slots side by side (firstSlot and firstSlot + 1, counted from 0;
    firstSlot = 0, 2, 4 or 6): for each its two sources, its destination and its depth.
    Message thread only. */
class IphoneModEditor : public IphoneEditorBase,
                        public juce::Slider::Listener,
                        public juce::ComboBox::Listener
{
public:
    IphoneModEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener,
                     int firstSlot);
    ~IphoneModEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override { IphoneEditorBase::sliderValueChanged (slider); }
    void sliderDragStarted (juce::Slider* slider) override { IphoneEditorBase::sliderDragStarted (slider); }
    void sliderDragEnded (juce::Slider* slider) override { IphoneEditorBase::sliderDragEnded (slider); }
    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

    /** Each slot has four parameters: source 1, source 2, destination, depth. */
    static constexpr int firstSlotParameter = 84;
    static constexpr int parametersPerSlot = 4;

private:
    const int firstSlot;
    int slotParameterOffset = 0; // parametersPerSlot x firstSlot
    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneModEditor)
};

#pragma once
#include "ui/IphoneEditorBase.h"
#include "ui/pages/SectionPage.h"

/** The filter routing page: the connection of the filters (serial, parallel 1, parallel 2) chosen
    in a selector and shown as a diagram, both bound to the connection parameter. Message thread
    only. */
class IphoneRoutingEditor : public IphoneEditorBase, public juce::ComboBox::Listener
{
public:
    IphoneRoutingEditor (ZelAudioProcessor& processor, IphoneEditorBase::FlickListener* flickListener);
    ~IphoneRoutingEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void comboBoxChanged (juce::ComboBox* box) override { IphoneEditorBase::comboBoxChanged (box); }

private:
    /** Frames of the routing diagram filmstrip, one per connection. */
    static constexpr int diagramFrames = 3;

    sectionpage::PageControls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneRoutingEditor)
};

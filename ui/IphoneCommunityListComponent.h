#pragma once
// The "Community" tab of the mobile program browser (568 x 296), with "OK" and "Cancel" buttons
// and the kit's text editor for the search. It takes the keyboard focus when pressed, so Escape
// reaches it. Message thread only.
#include "ui/CommunityListComponentBase.h"

class IphoneCommunityListComponent : public CommunityListComponentBase
{
public:
    explicit IphoneCommunityListComponent (ZelAudioProcessor& processor);

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneCommunityListComponent)
};

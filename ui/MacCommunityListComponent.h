#pragma once
// The "Community" tab of the desktop program browser (600 x 400 when built; the tab set sizes it).
// Message thread only.
#include "ui/CommunityListComponentBase.h"

class MacCommunityListComponent : public CommunityListComponentBase
{
public:
    explicit MacCommunityListComponent (ZelAudioProcessor& processor);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacCommunityListComponent)
};

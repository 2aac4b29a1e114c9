// Alerts of the community client reach the open editor's main view (needs a display).
#include "CommunityProcessorSupport.h"
#include "nxjuce/widgets/NxAlertComponent.h"

using communitytest::makeProcessor;
using communitytest::uploadOnItsOwnThread;

TEST (CommunityEditor, UploadAlertsAppearOverTheEditorsMainView)
{
    zeltest::CommunityPeer peer;
    auto p = makeProcessor (peer);
    p->setUserName ("Ann");
    ASSERT_TRUE (p->setTripKey (""));
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* main = p->getEditorMainComponent();
    ASSERT_NE (main, nullptr);

    EXPECT_FALSE (uploadOnItsOwnThread (*p));
    EXPECT_EQ (peer.requestCount(), 0u);
    const auto alerts = [main]
    {
        int n = 0;
        for (auto* child : main->getChildren())
            n += dynamic_cast<nxjuce::NxAlertComponent*> (child) != nullptr ? 1 : 0;
        return n;
    };
    EXPECT_TRUE (zeltest::runUntil ([&] { return alerts() == 1; }));
    zeltest::pumpFor (50);
    EXPECT_EQ (alerts(), 1);
    editor.reset();

    // Without an editor an alert shows nowhere and harms nothing.
    p->showMessageAsync ("Title", "Message");
    zeltest::pumpFor (50);
}

// The upload from a view, with a real progress window (needs an X display) against a loopback
// stand-in for the community service: success is announced over the view and the window goes;
// a view deleted while its upload runs is not called back, and the task still cleans up.
#include "ViewsTestUtil.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "ui/MainComponentBase.h"

#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace
{
struct UploadView : public MainComponentBase
{
    explicit UploadView (ZelAudioProcessor& p) : MainComponentBase (p)
    {
        setSize (568, 320);
        initialise();
    }
    ~UploadView() override { detachFromProcessor(); }
};

zeltest::HttpResponse stored (int delayMs)
{
    zeltest::HttpResponse r;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = R"({"message":"stored","uuid":"u-1"})";
    r.delayMs = delayMs;
    return r;
}

std::unique_ptr<ZelAudioProcessor> uploadingProcessor (const zeltest::LocalHttpServer& server)
{
    auto processor = viewtest::makeProcessor();
    const juce::String base (server.baseUrl());
    processor->setCommunityConfig ({base + "/api", base + "/files/", "token"});
    processor->setUserName ("Ann");
    processor->setTripKey ("secret-key");
    return processor;
}

juce::StringArray alertTitlesOver (juce::Component& view)
{
    juce::StringArray titles;
    for (auto* child : view.getChildren())
        if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
            titles.add (alert->getTitleLabel().getText());
    return titles;
}
} // namespace

TEST (ViewUpload, SuccessIsAnnouncedOverTheViewAndTheProgressWindowGoes)
{
    ZELTEST_REQUIRE_DISPLAY();
    zeltest::LocalHttpServer server ([] (const zeltest::HttpRequest&) { return stored (300); });
    auto processor = uploadingProcessor (server);
    UploadView view (*processor);
    zeltest::DesktopWindow window (view);

    view.startUpload (2); // "No": nothing starts
    zeltest::pumpFor (150);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_EQ (server.requestCount(), 0u);

    view.startUpload (1);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 1) << "the progress window";
    ASSERT_TRUE (
        zeltest::runUntil ([&] { return alertTitlesOver (view).contains ("Upload Successful"); }, 10000));
    ASSERT_EQ (server.requestCount(), 1u);
    EXPECT_EQ (server.requests()[0].path(), "/api/upload");
    EXPECT_TRUE (zeltest::runUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 3000));
}

TEST (ViewUpload, AViewDeletedDuringItsUploadIsNotCalledBack)
{
    ZELTEST_REQUIRE_DISPLAY();
    zeltest::LocalHttpServer server ([] (const zeltest::HttpRequest&) { return stored (800); });
    auto processor = uploadingProcessor (server);
    auto view = std::make_unique<UploadView> (*processor);
    {
        zeltest::DesktopWindow window (*view);
        view->startUpload (1);
        ASSERT_TRUE (zeltest::runUntil ([&] { return server.requestCount() == 1; }, 5000));
    }
    view = nullptr; // the editor closed while the upload runs

    // The result still arrives; the task delivers it to nobody and deletes itself with its window.
    EXPECT_TRUE (
        zeltest::runUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 10000));
    zeltest::pumpFor (200);
}

// The queue of messages for the user: what is posted before any editor exists (a damaged file at
// start-up) or from another thread is shown in the alert overlay of the first editor's main view,
// one alert after another; an alert that goes with its editor unanswered comes back in the next.
#include "processor/UserMessages.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
void noUpdateCheck (juce::Component*, const juce::String&, const juce::String&) {}

struct Editor
{
    explicit Editor (ZelAudioProcessor& p) : processor (p)
    {
        ZelAudioProcessorEditor::updateCheckStarter = &noUpdateCheck;
        editor.reset (dynamic_cast<ZelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }
    ~Editor()
    {
        processor.editorBeingDeleted (editor.get());
        editor = nullptr;
    }
    ZelAudioProcessor& processor;
    std::unique_ptr<ZelAudioProcessorEditor> editor;
};

std::vector<nxjuce::NxAlertComponent*> alertsOn (juce::Component* view)
{
    std::vector<nxjuce::NxAlertComponent*> alerts;
    if (view != nullptr)
        for (auto* child : view->getChildren())
            if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
                alerts.push_back (alert);
    return alerts;
}

/** "title: message" of the one alert the view shows once the loop has run, or "" for none. */
juce::String shownAlert (ZelAudioProcessor& processor)
{
    zeltest::runUntil ([&] { return !alertsOn (processor.getEditorMainComponent()).empty(); }, 2000);
    const auto alerts = alertsOn (processor.getEditorMainComponent());
    if (alerts.empty())
        return {};
    EXPECT_EQ (alerts.size(), 1u) << "one alert at a time";
    return alerts[0]->getTitleLabel().getText() + ": " + alerts[0]->getMessageLabel().getText();
}

bool answer (ZelAudioProcessor& processor)
{
    const auto alerts = alertsOn (processor.getEditorMainComponent());
    if (alerts.empty())
        return false;
    alerts[0]->closeWithResult (1);
    return true;
}

std::unique_ptr<ZelAudioProcessor> makeProcessor()
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    usermessages::takeAll();
    return std::make_unique<ZelAudioProcessor>();
}
} // namespace

TEST (UserMessages, WaitForTheFirstEditorAndComeOneAfterAnother)
{
    auto processor = makeProcessor();
    usermessages::post ("First", "posted before any editor");
    std::thread ([] { usermessages::post ("Second", "posted from another thread"); }).join();
    zeltest::pumpFor (50);
    EXPECT_EQ (processor->getEditorMainComponent(), nullptr);

    Editor open (*processor);
    EXPECT_EQ (shownAlert (*processor), "First: posted before any editor");
    ASSERT_TRUE (answer (*processor));
    EXPECT_EQ (shownAlert (*processor), "Second: posted from another thread");
    ASSERT_TRUE (answer (*processor));
    zeltest::pumpFor (50);
    EXPECT_EQ (shownAlert (*processor), "");

    // While the editor is open, a message from another thread comes at once.
    std::thread ([] { usermessages::post ("Third", "while the editor is open"); }).join();
    EXPECT_EQ (shownAlert (*processor), "Third: while the editor is open");
    ASSERT_TRUE (answer (*processor));
}

TEST (UserMessages, AnAlertClosedWithItsEditorComesBackInTheNext)
{
    auto processor = makeProcessor();
    usermessages::post ("Kept", "until it is answered");
    usermessages::post ("Next", "after that");
    {
        Editor open (*processor);
        EXPECT_EQ (shownAlert (*processor), "Kept: until it is answered");
    }
    zeltest::pumpFor (50);
    Editor reopened (*processor);
    EXPECT_EQ (shownAlert (*processor), "Kept: until it is answered");
    ASSERT_TRUE (answer (*processor));
    EXPECT_EQ (shownAlert (*processor), "Next: after that");
    ASSERT_TRUE (answer (*processor));
}

TEST (UserMessages, ADamagedBankFoundAtStartIsShownInTheFirstEditor)
{
    const auto bank = zeltest::configHome().getChildFile ("ZEL/Default.zelpresets");
    bank.getParentDirectory().createDirectory();
    ASSERT_TRUE (bank.replaceWithText ("<Programs><ZELState><CurrentProgram"));
    auto processor = makeProcessor();
    const auto kept = bank.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                "Default.zelpresets.unreadable-*");
    ASSERT_EQ (kept.size(), 1);

    Editor open (*processor);
    const auto shown = shownAlert (*processor);
    EXPECT_TRUE (shown.startsWith ("Damaged bank file: ")) << shown;
    EXPECT_TRUE (shown.contains (kept[0].getFullPathName())) << shown;
    ASSERT_TRUE (answer (*processor));
    kept[0].deleteFile();

    // A save that fails while the editor is open is shown at once.
    ASSERT_TRUE (bank.deleteFile() && bank.createDirectory());
    EXPECT_FALSE (processor->saveUserBank());
    const auto failed = shownAlert (*processor);
    EXPECT_TRUE (failed.startsWith ("Bank not saved: ")) << failed;
    ASSERT_TRUE (answer (*processor));
    bank.deleteRecursively();
}

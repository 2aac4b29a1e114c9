// The comment panel: every edit goes straight into the engine program's comment without marking
// the program modified, a program loaded while it is open takes the panel's text at the next
// edit, and the single-line editor takes no line break.
#include "BrowserTestSupport.h"

#include "engine/ZelCore.h"
#include "ui/MacInfoComponent.h"

namespace
{
class InfoPanel : public browsertest::BrowserFixture
{
public:
    MacInfoComponent& openPanel()
    {
        editor->showInfoPanel (true);
        auto* panel = editor->getInfoPanel();
        EXPECT_NE (panel, nullptr);
        zeltest::pumpFor (30); // the change notification of the text set at construction
        return *panel;
    }
    std::string comment() const { return processor->getEngine().getComment(); }
    static void type (juce::TextEditor& e, juce::juce_wchar c)
    {
        zeltest::sendKey (e, juce::KeyPress (c, 0, c));
        zeltest::pumpFor (30);
    }
};
} // namespace

TEST_F (InfoPanel, TypingChangesTheCommentAtOnceAndClosingKeepsIt)
{
    openEditor (false);
    processor->getEngine().setComment ("Warm pad \xc3\xa9");
    const bool modifiedBefore = processor->isModified();
    auto& panel = openPanel();
    EXPECT_EQ (panel.getCommentEditor().getText(), juce::String::fromUTF8 ("Warm pad \xc3\xa9"));
    EXPECT_EQ (comment(), "Warm pad \xc3\xa9"); // the first notification stores the same text

    panel.getCommentEditor().moveCaretToEnd();
    type (panel.getCommentEditor(), '!');
    EXPECT_EQ (comment(), "Warm pad \xc3\xa9!");
    EXPECT_EQ (processor->isModified(), modifiedBefore);

    type (panel.getCommentEditor(), juce::KeyPress::returnKey);
    EXPECT_EQ (comment(), "Warm pad \xc3\xa9!");

    zeltest::saveSnapshot (zeltest::paintToImage (panel), "desktop-info");
    ASSERT_TRUE (zeltest::clickButton (panel.getCloseButton()));
    EXPECT_EQ (editor->getInfoPanel(), nullptr);
    EXPECT_EQ (comment(), "Warm pad \xc3\xa9!");
    EXPECT_EQ (processor->isModified(), modifiedBefore);
}

TEST_F (InfoPanel, AProgramLoadedMeanwhileTakesThePanelsTextAtTheNextEdit)
{
    openEditor (false, 12, 0);
    processor->getEngine().setComment ("first");
    auto& panel = openPanel();
    processor->getEngine().setComment ("");
    processor->setCurrentProgram (5);
    processor->getEngine().setComment ("fifth");
    EXPECT_EQ (panel.getCommentEditor().getText(), "first"); // read once, when built

    panel.getCommentEditor().moveCaretToEnd();
    type (panel.getCommentEditor(), 'X');
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (comment(), "firstX");
}

TEST_F (InfoPanel, EmptyCommentAndClearing)
{
    openEditor (false);
    processor->getEngine().setComment ("");
    auto& panel = openPanel();
    EXPECT_EQ (panel.getCommentEditor().getText(), "");
    type (panel.getCommentEditor(), 'a');
    EXPECT_EQ (comment(), "a");
    panel.getCommentEditor().setText ("", true);
    zeltest::pumpFor (30);
    EXPECT_EQ (comment(), "");
}

/*
 * Owns one processor and one editor at a time and gives the tests outside views of them: the open
 * alerts, the bank file on disk and snapshots of the sound. openEditor needs what SetUp puts in
 * place and leaves a saved bank with a current program. The snapshots are plain values, so one
 * taken before an action can be compared with one taken after it. Closing runs in the opposite
 * order to opening, editor first and processor last.
 */
#include "BrowserTestSupport.h"

#include "processor/PatchDigest.h"

namespace browsertest
{
namespace
{
void noUpdateCheck (juce::Component*, const juce::String&, const juce::String&) {}
} // namespace

void BrowserFixture::SetUp()
{
    ZelAudioProcessorEditor::updateCheckStarter = &noUpdateCheck;
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
}

void BrowserFixture::TearDown()
{
    // Tests that loop over cases call TearDown themselves and the framework calls it once more;
    // the second call finds no editor and does nothing.
    closeEditor();
    processor = nullptr;
}

void BrowserFixture::openEditor (bool mobile, int bankSize, int startProgram)
{
    processor = std::make_unique<ZelAudioProcessor>();
    ASSERT_TRUE (zeltest::runUntil ([this] { return !processor->isLoading(); }, 60000));
    progtest::fillBank (*processor, bankSize);
    ASSERT_TRUE (processor->saveUserBank());
    processor->setCurrentProgram (startProgram);
    processor->setMobileEditor (mobile);
    editor.reset (dynamic_cast<ZelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (processor->getEditorMainComponent(), nullptr);
}

void BrowserFixture::closeEditor()
{
    if (editor == nullptr)
        return;
    // The processor has to forget its active editor before that is destroyed, or
    // createEditorIfNeeded could return the dead one.
    processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}

juce::Array<nxjuce::NxAlertComponent*> BrowserFixture::alerts() const
{
    juce::Array<nxjuce::NxAlertComponent*> found;
    if (auto* main = processor->getEditorMainComponent())
        for (auto* child : main->getChildren())
            if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
                found.add (alert);
    return found;
}

juce::String BrowserFixture::alertMessage() const
{
    const auto open = alerts();
    return open.size() == 1 ? open[0]->getMessageLabel().getText() : juce::String();
}

void BrowserFixture::answerAlert (int button)
{
    const auto open = alerts();
    ASSERT_EQ (open.size(), 1);
    open[0]->closeWithResult (button);
}

std::string BrowserFixture::bankFileNames() const
{
    const auto file = processor->getUserBankUrl().getLocalFile();
    // Null for a missing or malformed file; the marker below keeps that apart from an empty bank,
    // which gives "".
    auto bank = juce::parseXML (file);
    if (bank == nullptr)
        return "(unreadable)";
    juce::StringArray names;
    for (auto* program : bank->getChildIterator())
        names.add (getProgramElementText (*program, "Name"));
    return names.joinIntoString (",").toStdString();
}

SoundState soundStateOf (ZelAudioProcessor& p)
{
    // Filled by position: the three neighbouring flags must stay in the order of the struct, as a
    // swap would still compile.
    return {progtest::soundValues (p), progtest::hostValues (p), p.isModified(),
            p.isParametersModified(),  p.isNameModified(),       p.getCurrentProgram()};
}

void expectSameSound (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    // The tolerance is relative above 1 and absolute below it: an expected 200 allows 0.002, an
    // expected 0.5 allows 0.00001.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f * std::max (1.0f, std::abs (expected[i])))
            << "sound value " << i;
}

void expectSameState (const SoundState& actual, const SoundState& expected)
{
    expectSameSound (actual.sound, expected.sound);
    EXPECT_EQ (actual.host, expected.host);
    EXPECT_EQ (actual.modified, expected.modified);
    EXPECT_EQ (actual.parametersModified, expected.parametersModified);
    EXPECT_EQ (actual.nameModified, expected.nameModified);
    EXPECT_EQ (actual.program, expected.program);
}

std::vector<float> bankSound (ZelAudioProcessor& p, int index)
{
    // Play the program without telling anyone, read it, then put the present sound back.
    auto present = p.createCurrentProgramXml();
    p.previewProgram (index, false);
    auto values = progtest::soundValues (p);
    p.loadProgramXml (*present, false);
    return values;
}
} // namespace browsertest

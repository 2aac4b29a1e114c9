#pragma once
// A processor with an open editor (no update check), a bank of distinct programs, and the alerts
// of the shown main view.
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "programs/ProgramsTestUtil.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace browsertest
{
class BrowserFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    /** Opens the editor in the given view with a bank of bankSize distinct programs "P0".. and
        program startProgram current. */
    void openEditor (bool mobile, int bankSize = 12, int startProgram = 0);
    void closeEditor();

    /** The alerts open over the shown main view, oldest first. */
    juce::Array<nxjuce::NxAlertComponent*> alerts() const;
    /** The message of the only open alert ("" when there is not exactly one). */
    juce::String alertMessage() const;
    /** Answers the only open alert with the one-based button index. */
    void answerAlert (int button);

    /** The names in the bank file on disk, joined with ",". */
    std::string bankFileNames() const;

    std::unique_ptr<ZelAudioProcessor> processor;
    std::unique_ptr<ZelAudioProcessorEditor> editor;
};

/** The sound as the engine and the effect units hold it, the host's view of it and the flags. */
struct SoundState
{
    std::vector<float> sound, host;
    bool modified, parametersModified, nameModified;
    int program;
};
SoundState soundStateOf (ZelAudioProcessor& p);
/** Expects the values to be equal to the precision of a program's text (where a sound went
    through a program element, as the held program does). */
void expectSameSound (const std::vector<float>& actual, const std::vector<float>& expected);
/** Expects every part of the two states to be equal, naming the part that is not. */
void expectSameState (const SoundState& actual, const SoundState& expected);
/** The engine and unit values of bank program index (the present sound is kept). */
std::vector<float> bankSound (ZelAudioProcessor& p, int index);
} // namespace browsertest

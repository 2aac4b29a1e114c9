// The LFO page: the rate knob and the beat knob swap places with tempo sync (from the page's own
// toggle and from a program load) at the next tick; the lamps show the mean of what the audio
// side fed the LFO meters since the last tick and keep it while nothing is rendered; the beat
// knobs show note values; the layout follows the centre.
#include "PagesFxSupport.h"

#include "engine/ZelCore.h"
#include "ui/ZelLookAndFeel.h"
#include "ui/pages/IphoneLfoEditor.h"

#include <thread>

using pagestest::control;
using pagestest::flush;
using pagestest::xOf;

namespace
{
/** The page's view of which knob each LFO shows. */
std::string shownKnobs (juce::Component& page)
{
    std::string shown;
    for (const char* id : {"lfo1Rate", "lfo1Beat", "lfo2Rate", "lfo2Beat"})
        if (control<juce::Slider> (page, id).isVisible())
            shown += std::string (shown.empty() ? "" : " ") + id;
    return shown;
}

/** The red channel at the centre of a lamp in the painted page (black disc under a red one whose
    opacity is the lamp's level). */
int lampRed (juce::Component& page, const char* id)
{
    const auto centre = control<juce::Component> (page, id).getBounds().getCentre();
    return zeltest::pixelAt (zeltest::paintToImage (page), centre.x, centre.y).getRed();
}

/** What the audio thread adds while it renders: a block of LFO output values. */
void feed (int lfo, float sum, int count)
{
    pagestest::processor().getEngine().getDspState().lfoMeter[lfo].add (sum, count);
}

void loadProgramWithTempoSync (ZelAudioProcessor& p, bool lfo1, bool lfo2)
{
    auto program = p.createCurrentProgramXml();
    auto* parameters = program->getChildByName ("CurrentProgram")
                           ->getChildByName ("ZELProgram")
                           ->getChildByName ("Parameters");
    for (auto [tag, on] : {std::pair{"Lfo1BPMSync", lfo1}, std::pair{"Lfo2BpmSync", lfo2}})
    {
        auto* element = parameters->getChildByName (tag);
        ASSERT_NE (element, nullptr) << tag;
        element->deleteAllChildElements();
        element->addTextElement (on ? "1" : "0");
    }
    p.loadProgramXml (*program, true);
}
} // namespace

TEST (LfoPage, TempoSyncSwapsRateAndBeatKnobAtTheNextTick)
{
    auto& p = pagestest::processor();
    p.setParameterValue (78, 0.0f);
    p.setParameterValue (82, 0.0f);
    IphoneLfoEditor page (p, nullptr);
    flush (page);
    EXPECT_EQ (shownKnobs (page), "lfo1Rate lfo2Rate");

    // The page's own BPM toggle.
    control<juce::ToggleButton> (page, "lfo1TempoSync").setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getParameterValue (78), 1.0f);
    page.timerCallback();
    EXPECT_EQ (shownKnobs (page), "lfo1Beat lfo2Rate");

    // A program load that turns tempo sync of LFO 2 on and of LFO 1 off.
    loadProgramWithTempoSync (p, false, true);
    page.timerCallback();
    EXPECT_EQ (shownKnobs (page), "lfo1Rate lfo2Beat");

    // The page's own 20 ms timer makes the swap too.
    p.setParameterValue (78, 1.0f);
    EXPECT_TRUE (zeltest::runUntil ([&page] { return shownKnobs (page) == "lfo1Beat lfo2Beat"; }, 1000));
    p.setParameterValue (78, 0.0f);
    EXPECT_TRUE (zeltest::runUntil ([&page] { return shownKnobs (page) == "lfo1Rate lfo2Beat"; }, 1000));

    // A change of another bound parameter re-applies the rule without a visible change.
    p.setParameterValue (76, 2.0f);
    page.timerCallback();
    EXPECT_EQ (shownKnobs (page), "lfo1Rate lfo2Beat");

    // The hidden knob stays bound: the beat of LFO 1 follows its parameter while the rate shows.
    p.setParameterValue (138, 5.0f);
    flush (page);
    EXPECT_DOUBLE_EQ (control<juce::Slider> (page, "lfo1Beat").getValue(), 5.0);
    loadProgramWithTempoSync (p, false, false);
}

TEST (LfoPage, EachControlEditsItsOwnParameter)
{
    auto& p = pagestest::processor();
    IphoneLfoEditor page (p, nullptr);
    struct Case
    {
        const char* id;
        int parameter;
        float shown, sent;
    };
    // Distinct values, so that a control bound to a neighbour's parameter shows the wrong one.
    const Case cases[] = {
        {"lfo1Rate", 79, 3.3f, 9.9f}, {"lfo2Rate", 83, 6.6f, 0.4f}, {"lfo1Waveform", 76, 1, 2},
        {"lfo2Waveform", 80, 2, 0},   {"lfo1KeySync", 77, 1, 0},    {"lfo2KeySync", 81, 0, 1},
        {"lfo1TempoSync", 78, 0, 1},  {"lfo2TempoSync", 82, 1, 0},  {"lfo1Beat", 138, 5, 22},
        {"lfo2Beat", 139, 17, 1},
    };
    auto shownBy = [&page] (const char* id) -> double
    {
        auto& c = control<juce::Component> (page, id);
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            return box->getSelectedItemIndex();
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
            return toggle->getToggleState() ? 1 : 0;
        return dynamic_cast<juce::Slider&> (c).getValue();
    };
    for (const auto& c : cases)
        p.setParameterValue (c.parameter, c.shown);
    flush (page);
    for (const auto& c : cases)
        EXPECT_NEAR (shownBy (c.id), c.shown, 1e-4) << c.id;

    for (const auto& c : cases)
    {
        auto& target = control<juce::Component> (page, c.id);
        if (auto* box = dynamic_cast<juce::ComboBox*> (&target))
            box->setSelectedItemIndex ((int)c.sent, juce::sendNotificationSync);
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&target))
            toggle->setToggleState (c.sent >= 0.5f, juce::sendNotificationSync);
        else
            dynamic_cast<juce::Slider&> (target).setValue (c.sent, juce::sendNotificationSync);
    }
    for (const auto& c : cases)
        EXPECT_NEAR (p.getParameterValue (c.parameter), c.sent, 1e-4) << c.id;
    p.setParameterValue (78, 0.0f);
    p.setParameterValue (82, 0.0f);
}

TEST (LfoPage, RateAndBeatKnobsAreGreen)
{
    auto& p = pagestest::processor();
    p.setParameterValue (78, 0.0f);
    p.setParameterValue (82, 0.0f);
    IphoneLfoEditor page (p, nullptr);
    EXPECT_EQ (pagestest::paintedThumb (page, "lfo1Rate"), "green");
    EXPECT_EQ (pagestest::paintedThumb (page, "lfo2Rate"), "green");
    p.setParameterValue (78, 1.0f);
    p.setParameterValue (82, 1.0f);
    page.timerCallback();
    EXPECT_EQ (pagestest::paintedThumb (page, "lfo1Beat"), "green");
    EXPECT_EQ (pagestest::paintedThumb (page, "lfo2Beat"), "green");
    p.setParameterValue (78, 0.0f);
    p.setParameterValue (82, 0.0f);
}

TEST (LfoPage, TempoSyncNotifiedOnAnotherThreadSwapsAtTheNextTick)
{
    // A host's automation thread: the parameter's listeners hear of the change on that thread.
    auto& p = pagestest::processor();
    p.setParameterValue (82, 0.0f);
    IphoneLfoEditor page (p, nullptr);
    page.timerCallback();
    ASSERT_EQ (shownKnobs (page), "lfo1Rate lfo2Rate");
    p.getParameters()[82]->setValue (1.0f);
    std::thread ([&page] { page.parameterValueChanged (82, 1.0f); }).join();
    page.timerCallback();
    EXPECT_EQ (shownKnobs (page), "lfo1Rate lfo2Beat");
    p.setParameterValue (82, 0.0f);
}

TEST (LfoPage, LampsShowTheMeanOfWhatWasRenderedAndKeepItWhileIdle)
{
    auto& p = pagestest::processor();
    IphoneLfoEditor page (p, nullptr);
    page.timerCallback(); // takes whatever the meters held
    feed (0, 0.0f, 5);
    feed (1, 0.0f, 5);
    page.timerCallback();
    EXPECT_EQ (lampRed (page, "lfo1Lamp"), 0);
    EXPECT_EQ (lampRed (page, "lfo2Lamp"), 0);

    // Two blocks for LFO 1 (sum 3 over 10 samples), one for LFO 2 (mean 0.9).
    feed (0, 1.0f, 4);
    feed (0, 2.0f, 6);
    feed (1, 4.5f, 5);
    page.timerCallback();
    EXPECT_NEAR (lampRed (page, "lfo1Lamp"), 0.3 * 255, 2);
    EXPECT_NEAR (lampRed (page, "lfo2Lamp"), 0.9 * 255, 2);

    // Ticks without rendered samples (device stopped) keep the last mean.
    page.timerCallback();
    page.timerCallback();
    EXPECT_NEAR (lampRed (page, "lfo1Lamp"), 0.3 * 255, 2);
    EXPECT_NEAR (lampRed (page, "lfo2Lamp"), 0.9 * 255, 2);

    // Only what came in since the last tick counts.
    feed (0, 10.0f, 10);
    page.timerCallback();
    EXPECT_EQ (lampRed (page, "lfo1Lamp"), 255);
    EXPECT_NEAR (lampRed (page, "lfo2Lamp"), 0.9 * 255, 2);
}

TEST (LfoPage, BeatKnobsShowNoteValues)
{
    auto& p = pagestest::processor();
    IphoneLfoEditor page (p, nullptr);
    auto text = [&page] (const char* id)
    {
        auto& knob = control<juce::Slider> (page, id);
        auto* lookAndFeel = dynamic_cast<ZelLookAndFeel*> (&knob.getLookAndFeel());
        return lookAndFeel == nullptr ? juce::String ("(no ZEL look-and-feel)")
                                      : lookAndFeel->getSliderValueText (knob);
    };
    struct Case
    {
        float beat;
        const char* text;
    };
    for (const Case c : {Case{0, "4/1"}, Case{8, "1/4"}, Case{13, "1/8T"}, Case{22, "1/128"}})
    {
        p.setParameterValue (138, c.beat);
        p.setParameterValue (139, c.beat);
        flush (page);
        EXPECT_EQ (text ("lfo1Beat"), c.text);
        EXPECT_EQ (text ("lfo2Beat"), c.text);
    }
    // The rate knobs keep the plain number.
    p.setParameterValue (79, 2.5f);
    flush (page);
    EXPECT_EQ (text ("lfo1Rate"), "2.5");
}

TEST (LfoPage, LayoutFollowsTheCentreExceptTheFirstTitle)
{
    IphoneLfoEditor page (pagestest::processor(), nullptr);
    const auto ids = {"lfo1Title",    "lfo2Title",    "lfo1Rate",      "lfo1Beat",
                      "lfo2Rate",     "lfo2Beat",     "lfo1TempoSync", "lfo2TempoSync",
                      "lfo1Waveform", "lfo2Waveform", "lfo1Lamp",      "lfo2Lamp"};
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 292, 120, 120, 392, 392, 192, 464, 32, 304, 170, 442}));
    EXPECT_EQ (control<juce::Component> (page, "lfo1Lamp").getBounds(), juce::Rectangle<int> (170, 78, 8, 8));
    page.setSize (600, 143);
    EXPECT_EQ (xOf (page, ids), (std::vector<int>{8, 308, 136, 136, 408, 408, 208, 480, 48, 320, 186, 458}));
}

TEST (LfoPage, WaveformSelectorsListTheChoices)
{
    auto& p = pagestest::processor();
    IphoneLfoEditor page (p, nullptr);
    p.setParameterValue (80, 2.0f);
    flush (page);
    auto& box = control<juce::ComboBox> (page, "lfo2Waveform");
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getText(), "SQU");
    control<juce::ComboBox> (page, "lfo1Waveform").setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getParameterValue (76), 1.0f);
}

TEST (LfoPage, Snapshot)
{
    auto& p = pagestest::processor();
    loadProgramWithTempoSync (p, false, true);
    IphoneLfoEditor page (p, nullptr);
    flush (page);
    feed (0, 6.0f, 10);
    feed (1, 2.0f, 10);
    page.timerCallback();
    pagestest::snapshot (page, "pages_fx_lfo");
    loadProgramWithTempoSync (p, false, false);
}

// Host parameters, modified tracking, listeners, view settings and the built-in effect programs.
#include "ProcessorTestUtil.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"

#include <gtest/gtest.h>

using proctest::makeProcessor;

namespace
{
// Indexed by effect unit number, the same order in which the units' parameters follow the synth's
// 200 in the published set.
const char* const unitNames[] = {"ZEL Phaser", "ZEL Chorus", "ZEL Delay1", "ZEL Delay2", "ZEL Reverb"};

// Gives the ranged view of a host parameter, which the tests need for its range and for converting
// between plain and normalised values. The index must lie in the published set, because the cast's
// result is dereferenced at once.
juce::RangedAudioParameter& hostParameter (ZelAudioProcessor& p, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
}

/** The table row behind host index i. */
const ParameterInfo& rowOf (ZelAudioProcessor& p, int i)
{
    // The first 200 host parameters are the synth's own, and host index and table index are the
    // same there.
    if (i < 200)
        return *getParameterInfo (i);
    int offset = 200;
    // Walks the units, adding up their parameter counts until i falls inside one. Host index 213
    // passes the phaser (6 rows, offset becomes 206) and the chorus (4 rows, offset 210) and lands
    // in unit 2 at row 213 - 210 = 3. The loop has no end condition of its own, so i must be below
    // the published count.
    for (int u = 0;; ++u)
    {
        auto* unit = p.getFxUnit (u);
        if (i < offset + unit->getNumParameters())
            return *unit->getParameterInfo (i - offset);
        offset += unit->getNumParameters();
    }
}

// Keeps every notification in the order of arrival, so a test can check how often a listener was
// told as well as what it was told.
struct RecordingListener : ZelAudioProcessor::Listener
{
    std::vector<bool> modified;
    std::vector<int> knobModes, switches;
    std::vector<std::pair<int, bool>> bypasses;
    void programModifiedChanged (bool m) override { modified.push_back (m); }
    void knobModeChanged (int mode) override { knobModes.push_back (mode); }
    void switchPressed (int number) override { switches.push_back (number); }
    void fxBypassChanged (int unit, bool on) override { bypasses.emplace_back (unit, on); }
};
} // namespace

// Compares the whole published set with the parameter tables: count, order, names, units, kind,
// range, default and IDs. Hosts keep automation and sessions by these properties, so a failure
// here means that saved projects would no longer match.
TEST (ProcessorParameters, PublishedSetIsFrozen)
{
    auto p = makeProcessor (false);
    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 227);
    ASSERT_EQ (p->getParameterCount(), 227);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 1) << i;
        EXPECT_EQ (params[i]->getParameterIndex(), i);
        const ParameterInfo& row = rowOf (*p, i);
        EXPECT_EQ (params[i]->getName (100), juce::String::fromUTF8 (row.name)) << i;
        EXPECT_EQ (params[i]->getLabel(), juce::String::fromUTF8 (row.unit)) << i;

        auto& ranged = hostParameter (*p, i);
        // The row's type decides which JUCE parameter class must have been built and how its range
        // and default are compared.
        switch (row.type)
        {
        case Switch:
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[i]), nullptr) << i;
            // A switch is either 0 or 1 in normalised form too, so the table default is split at
            // 0.5 and compared without a conversion.
            EXPECT_EQ (params[i]->getDefaultValue(), row.defaultValue >= 0.5f ? 1.0f : 0.0f) << i;
            break;
        case Choice:
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (params[i]);
            ASSERT_NE (choice, nullptr) << i;
            int count = 0;
            const char* const* names = getParameterChoices (i, count);
            // Has to hold before the loop below uses the table's count to index the parameter's
            // own list.
            ASSERT_EQ (choice->choices.size(), count) << i;
            for (int c = 0; c < count; ++c)
                EXPECT_EQ (choice->choices[c], juce::String::fromUTF8 (names[c])) << i;
            // The host side stores the default normalised, so it is turned back into an index.
            // With five choices, index 2 is stored as 0.5 and converts back to 2.
            EXPECT_EQ (ranged.convertFrom0to1 (params[i]->getDefaultValue()), (float)(int)row.defaultValue)
                << i;
            break;
        }
        case Integer:
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (params[i]), nullptr) << i;
            // Table limits are floats; the integer parameter holds them as whole numbers, so the
            // row is truncated the same way before comparing.
            EXPECT_EQ (ranged.getNormalisableRange().start, (float)(int)row.minValue) << i;
            EXPECT_EQ (ranged.getNormalisableRange().end, (float)(int)row.maxValue) << i;
            break;
        // Any row that is not a switch, choice or integer must be a plain float parameter.
        default:
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (params[i]), nullptr) << i;
            EXPECT_EQ (ranged.getNormalisableRange().start, row.minValue) << i;
            EXPECT_EQ (ranged.getNormalisableRange().end, row.maxValue) << i;
            EXPECT_EQ (ranged.getNormalisableRange().interval, 0.0f) << i; // the row's step is not applied
            // A skew of 1 keeps the mapping between plain and normalised values linear. Another
            // value would make recorded automation land on different plain values.
            EXPECT_EQ (ranged.getNormalisableRange().skew, 1.0f) << i;
            // The default goes to 0..1 and back here, which may round, hence the tolerant
            // comparison.
            EXPECT_FLOAT_EQ (ranged.convertFrom0to1 (params[i]->getDefaultValue()), row.defaultValue) << i;
            break;
        }
    }

    // Samples the ID scheme at the borders: synth parameters use their decimal index, effect
    // parameters "Fx" with unit and row. The phaser has six rows, so 205 is "Fx0,5" and 206 starts
    // the next unit as "Fx1,0".
    const std::pair<int, const char*> ids[] = {{0, "0"},       {37, "37"},     {199, "199"},   {200, "Fx0,0"},
                                               {205, "Fx0,5"}, {206, "Fx1,0"}, {210, "Fx2,0"}, {216, "Fx3,0"},
                                               {221, "Fx3,5"}, {222, "Fx4,0"}, {226, "Fx4,4"}};
    for (const auto& [index, id] : ids)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (params[index])->getParameterID(), id);

    // Host index of each unit's first parameter, looked up by exact name. A partial name, a
    // different case or an empty name gives -1.
    const std::pair<const char*, int> offsets[] = {
        {"ZEL Phaser", 200}, {"ZEL Chorus", 206}, {"ZEL Delay1", 210}, {"ZEL Delay2", 216},
        {"ZEL Reverb", 222}, {"ZEL Delay", -1},   {"zel phaser", -1},  {"", -1}};
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ (p->getFxParameterOffset (name), offset) << name;
}

// Sets plain values and reads the text a host would display. The texts carry no unit and no
// trailing zeros.
TEST (ProcessorParameters, ValueTexts)
{
    auto p = makeProcessor (false);
    struct Case
    {
        int index;
        float plain;
        const char* text;
    };
    // Covers each kind of parameter in both the synth and the effects; 206 + 1 is row 1 of the
    // chorus.
    const Case cases[] = {
        {0, 1.0f, "On"},    {0, 0.0f, "Off"},   // synth switch
        {200, 1.0f, "On"},  {222, 0.0f, "Off"}, // effect Bypass
        {201, 2.5f, "2.5"}, {211, 0.04f, "0.04"}, {213, 20000.0f, "20000"}, {206 + 1, 0.3f, "0.3"},
        {1, -12.0f, "-12"}, {36, 2.0f, "HPF12"},  {46, 1.0f, "Parallel 1"},
    };
    for (const auto& c : cases)
    {
        p->setParameterValue (c.index, c.plain);
        EXPECT_EQ (p->getParameters()[c.index]->getCurrentValueAsText(), c.text) << c.index;
    }
}

// Follows a value from the setter or the host parameter object down to where it is stored, the
// engine or an effect unit, after snapping and clamping.
TEST (ProcessorParameters, ValuesReachEngineAndUnitsSnapped)
{
    proctest::writeInitBank(); // every effect active, so that a stray bypass shows
    auto p = makeProcessor (false);

    // Indices outside the published set read 0 and set nothing.
    std::vector<float> before;
    // Taken over the full set, so that an out-of-range write ending up in any other parameter is
    // noticed below.
    for (int i = 0; i < 227; ++i)
        before.push_back (p->getParameterValue (i));
    p->setParameterValue (227, 1.0f);
    p->setParameterValue (-1, 1.0f);
    for (int i = 0; i < 227; ++i)
        EXPECT_EQ (p->getParameterValue (i), before[(size_t)i]) << i;
    EXPECT_EQ (p->getParameterValue (-1), 0.0f);
    EXPECT_EQ (p->getParameterValue (227), 0.0f);

    // Through the page setter and through the host's own parameter object (automation).
    p->setParameterValue (37, 5.5f);
    EXPECT_EQ (p->getEngine().getParameter (37), 5.5f);
    // Automation arrives normalised, so 4.0 is converted first. The way to 0..1 and back can
    // round, which is why the check after it allows a float tolerance.
    hostParameter (*p, 129).setValueNotifyingHost (hostParameter (*p, 129).convertTo0to1 (4.0f));
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (129), 4.0f);

    // What is asked for, the plain value expected after snapping, and the place where it must be
    // stored.
    struct Case
    {
        int index;
        float requested, plain;
        int unit, unitIndex; // unit -1: the engine
    };
    const Case cases[] = {
        {36, 2.4f, 2.0f, -1, 36},  // choice snaps to an index
        {1, 7.6f, 8.0f, -1, 1},    // integer snaps to the nearest whole number
        {1, 99.0f, 36.0f, -1, 1},  // clamped to the range
        {0, 0.7f, 1.0f, -1, 0},    // switch
        {211, 0.5f, 0.5f, 2, 1},   // delay 1 time
        {217, 1.25f, 1.25f, 3, 1}, // delay 2 time
        {222, 1.0f, 1.0f, 4, 0},   // reverb bypass
        {204, 3.3f, 3.3f, 0, 4},   // phaser low-pass: float, no step applied
        {213, 50000.0f, 20000.0f, 2, 3},
    };
    for (const auto& c : cases)
    {
        p->setParameterValue (c.index, c.requested);
        EXPECT_FLOAT_EQ (p->getParameterValue (c.index), c.plain) << c.index;
        // Reads the value at its destination and not through the host parameter, so a change that
        // stops at the host side fails the check.
        const float stored = c.unit < 0 ? p->getEngine().getParameter (c.unitIndex)
                                        : p->getFxUnit (c.unit)->getParameter (c.unitIndex);
        EXPECT_FLOAT_EQ (stored, c.plain) << c.index;
    }

    // bypassFxUnit sets the named unit's Bypass host parameter; an unknown name does nothing.
    p->bypassFxUnit ("ZEL Chorus");
    EXPECT_EQ (p->getParameterValue (206), 1.0f);
    EXPECT_EQ (p->getFxUnit (1)->getParameter (0), 1.0f);
    p->bypassFxUnit ("ZEL Flanger");
    // Unit 1 was just bypassed and unit 4 still has the Bypass set by the 222 case above, so only
    // the remaining three are expected to be active.
    for (int u : {0, 2, 3})
        EXPECT_EQ (p->getFxUnit (u)->getParameter (0), 0.0f) << u;
}

// Moves each parameter away from its loaded value and back, and checks the per-parameter flag, the
// overall modified state and the notifications at every step.
TEST (ProcessorParameters, DiffersFlagsMoveAwayAndBackExactly)
{
    auto p = makeProcessor (false);
    RecordingListener listener;
    p->addListener (&listener);
    ASSERT_FALSE (p->isModified());

    for (int i = 0; i < p->getParameterCount(); ++i)
    {
        const float loaded = p->getParameterValue (i);
        const auto& range = hostParameter (*p, i).getNormalisableRange();
        // Picks the end of the range, or the start when the loaded value already sits at the end.
        // The new value therefore differs for every kind of parameter, switches included.
        const float away = loaded == range.end ? range.start : range.end;

        // Drops what the previous parameter recorded, so the exact lists below belong to this one
        // alone.
        listener.modified.clear();
        p->setParameterValue (i, away);
        EXPECT_TRUE (p->parameterDiffers (i)) << i;
        EXPECT_TRUE (p->isModified()) << i;
        // Exactly one notification, already there when the setter returns: the test runs no
        // message loop in between.
        ASSERT_EQ (listener.modified, std::vector<bool>{true}) << i;

        // The loaded value passes through the host parameter again and must come back without a
        // rounding difference, otherwise the program would stay marked as modified.
        p->setParameterValue (i, loaded);
        EXPECT_FALSE (p->parameterDiffers (i)) << i;
        EXPECT_FALSE (p->isModified()) << i;
        EXPECT_EQ (listener.modified, (std::vector<bool>{true, false})) << i;
    }

    // Two moved away, one back: still modified until the second is back too.
    const float cutoff = p->getParameterValue (37), size = p->getParameterValue (223);
    p->setParameterValue (37, 9.0f);
    p->setParameterValue (223, 1.0f);
    // Only parameter 37 is back; 223 still differs, so the overall state must hold although the
    // latest change was a return to the loaded value.
    p->setParameterValue (37, cutoff);
    EXPECT_TRUE (p->isModified());
    EXPECT_FALSE (p->parameterDiffers (37));
    p->setParameterValue (223, size);
    EXPECT_FALSE (p->isModified());

    // A change that bypasses the host parameters is found by updateModifiedState, and a new
    // snapshot makes it the loaded value.
    p->getEngine().setParameter (40, -3.0f);
    EXPECT_TRUE (p->updateModifiedState());
    EXPECT_TRUE (p->parameterDiffers (40));
    // Parameter 40 stays at -3 in the engine; what changes is the value it is compared with.
    p->takeValueSnapshot();
    EXPECT_FALSE (p->updateModifiedState());
    EXPECT_FALSE (p->parameterDiffers (40));
    // The listener is declared after the processor and so is destroyed before it; it has to be off
    // the list by then.
    p->removeListener (&listener);
}

// Changes the listener list from inside a callback, where a loop over that list could skip a
// listener or call one that is already gone. Every listener still registered must be told once.
TEST (ProcessorListeners, RemovalDuringNotificationAndDuplicates)
{
    auto p = makeProcessor (false);

    // Each listener counts its calls; some remove themselves or another listener when called.
    struct Counting : ZelAudioProcessor::Listener
    {
        ZelAudioProcessor* processor = nullptr;
        Counting* removeOnCall = nullptr;
        int calls = 0;
        void knobModeChanged (int) override
        {
            ++calls;
            // Runs while the processor is in the middle of notifying, which is the situation under
            // test.
            if (removeOnCall != nullptr)
                processor->removeListener (removeOnCall);
        }
    };
    struct Case
    {
        const char* what;
        int remover, removed; // indices into the four listeners, -1 none
        int expected[4];      // calls of the first notification
    };
    // A listener removed before its turn is not called: when the second removes the third, the
    // counts are 1, 1, 0, 1 and the fourth must not be skipped. When the third removes the first,
    // the first has had its call already, so all four show 1.
    const Case cases[] = {
        {"none", -1, -1, {1, 1, 1, 1}},
        {"first removes itself", 0, 0, {1, 1, 1, 1}},
        {"second removes itself", 1, 1, {1, 1, 1, 1}},
        {"last removes itself", 3, 3, {1, 1, 1, 1}},
        {"second removes the third", 1, 2, {1, 1, 0, 1}},
        {"third removes the first", 2, 0, {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        Counting l[4];
        for (auto& one : l)
        {
            one.processor = p.get();
            p->addListener (&one);
            p->addListener (&one); // a second add does nothing
        }
        if (c.remover >= 0)
            l[c.remover].removeOnCall = &l[c.removed];
        // Serves as the trigger because a knob mode change is announced synchronously to the whole
        // list.
        p->setKnobMode (0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (l[i].calls, c.expected[i]) << c.what << " listener " << i;
        // The listeners live only for this pass, so none may stay registered. One that was removed
        // during the callback is removed a second time here, which must do no harm.
        for (auto& one : l)
            p->removeListener (&one);
        p->removeListener (&l[0]); // not in the list: ignored
    }
}

// Checks three announcements that do not come from parameter values: knob mode, the temporary
// effect bypass and the hardware switch messages.
TEST (ProcessorListeners, KnobModeBypassFlagsAndSwitchMessages)
{
    proctest::writeInitBank(); // every effect active, so that an override leaking into Bypass shows
    auto p = makeProcessor (false);
    RecordingListener l;
    p->addListener (&l);

    // Only 0 and 1 are kept as modes; 7 and -1 are stored as 0, and listeners get the stored mode,
    // not the requested one. The last pair repeats the mode before it to show that an unchanged
    // mode is still announced.
    for (const auto& [mode, stored] : {std::pair{0, 0}, {1, 1}, {7, 0}, {-1, 0}, {1, 1}, {1, 1}})
    {
        p->setKnobMode (mode);
        EXPECT_EQ (p->getKnobMode(), stored) << mode;
        // Guards the back() call below, which needs at least one element.
        ASSERT_FALSE (l.knobModes.empty());
        EXPECT_EQ (l.knobModes.back(), stored) << mode;
    }
    EXPECT_EQ (l.knobModes.size(), 6u); // also told when nothing changed

    p->setFxBypass (2, true);
    p->setFxBypass (7, true); // no such unit: no flag, listeners still told
    p->setFxBypass (-1, false);
    EXPECT_EQ (l.bypasses, (std::vector<std::pair<int, bool>>{{2, true}, {7, true}, {-1, false}}));
    // Goes past both ends of the five units: only unit 2 may be flagged, and indices without a
    // unit read false.
    for (int u = -1; u < 8; ++u)
        EXPECT_EQ (p->getFxBypass (u), u == 2) << u;
    // The override never shows in the unit's stored Bypass or its host parameter.
    EXPECT_EQ (p->getFxUnit (2)->getParameter (0), 0.0f);
    EXPECT_EQ (p->getParameterValue (210), 0.0f);

    // A message counts when it is a capital F, one digit and then a 1: "F31" reports switch 3 and
    // "F91" switch 9. "F30" ends in 0 and reports nothing. In "F011" the digit is 0, followed by
    // 1, and the rest is ignored, so switch 0 is reported.
    for (const char* text : {"F31", "F30", "G31", "F", "F3", "", "f31", "F91", "F011"})
        p->handleSwitchEncMessage (nullptr, text);
    p->handleSwitchEncMessage (nullptr, nullptr);
    EXPECT_EQ (l.switches, (std::vector<int>{3, 9, 0}));
    p->removeListener (&l);
}

// Pins the state of a new processor as a host sees it, then the life cycle of the editor and of
// processors that are destroyed right away.
TEST (ProcessorCore, ConstructionDefaultsAndEditor)
{
    auto p = makeProcessor (false);
    EXPECT_EQ (p->getName(), "ZEL3");
    ASSERT_EQ (p->getBusCount (true), 1);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p->getMidiProgramChangeFilter()); // any wrapper but the standalone one
    EXPECT_EQ (p->getKnobMode(), 1);
    EXPECT_EQ (p->getDesktopEditorSize(), 5);
    EXPECT_EQ (p->getMobileEditorSize(), 1);
    EXPECT_FALSE (p->isMobileEditor());
    EXPECT_EQ (p->getEditorWidth(), -1);
    EXPECT_EQ (p->getEditorHeight(), -1);
    for (int u = 0; u < 5; ++u)
    {
        ASSERT_NE (p->getFxUnit (u), nullptr);
        EXPECT_EQ (p->getFxUnit (u)->getName(), unitNames[u]);
        EXPECT_FALSE (p->getFxBypass (u));
    }
    // One past the last unit gives null, not a unit of some other index.
    EXPECT_EQ (p->getFxUnit (5), nullptr);
    EXPECT_FALSE (p->isModified());

    // createEditor hands the editor to the caller, who has to delete it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    // The editor goes first because it refers to its processor, which must outlive it.
    editor.reset();
    p.reset();

    // A processor destroyed at once, while its tables may still be loading, goes away promptly.
    for (int i = 0; i < 3; ++i)
        std::make_unique<ZelAudioProcessor>().reset();
}

// Checks the built-in effect programs twice: as raw text, down to line ends and indentation, and
// as parsed XML against the units' parameter tables.
TEST (ProcessorCore, DefaultEffectProgramsAreExact)
{
    auto p = makeProcessor (false);
    // Both delays use the same root tag; only the FxName element tells them apart.
    const char* roots[] = {"Phaser", "Chorus", "Delay", "Delay", "Reverb"};
    // Compared as text, not as numbers, so "1.0" and "10" must keep exactly this spelling. The
    // order is that of each unit's parameter rows.
    const std::vector<std::vector<const char*>> values = {
        {"Off", "2.5", "1.0", "5.0", "4.0", "5.0"},
        {"Off", "0.3", "7.0", "10.0"},
        {"Off", "0.04", "0.9", "15000", "10", "5.0"},
        {"Off", "0.25", "2.9", "890", "10", "1.0"},
        {"Off", "7", "7.5", "3", "2"},
    };
    for (int u = 0; u < 5; ++u)
    {
        const std::string text = ZelAudioProcessor::getDefaultFxProgramText (u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << u;
        // Starts at 1 because each character is compared with the one before it; the first
        // character is checked on its own inside the loop.
        for (size_t i = 1; i < text.size(); ++i)
        {
            ASSERT_NE (text[0], '\n');
            ASSERT_TRUE (text[i] != '\n' || text[i - 1] == '\r') << "bare line feed in program " << u;
        }
        EXPECT_NE (text.find ("\r\n    <FxName>"), std::string::npos) << u;
        EXPECT_NE (text.find ("\r\n        <Bypass>Off</Bypass>\r\n"), std::string::npos) << u;

        const auto* xml = p->getDefaultFxProgram (u);
        ASSERT_NE (xml, nullptr) << u;
        EXPECT_EQ (xml->getTagName(), roots[u]);
        EXPECT_EQ (xml->getChildElementAllSubText ("FxName", {}), unitNames[u]);
        const auto* parameters = xml->getChildByName ("Parameters");
        ASSERT_NE (parameters, nullptr);
        const NxfxCore& unit = *p->getFxUnit (u);
        // The loop below indexes the XML children and the unit's rows with the same j, so the
        // counts must agree first.
        ASSERT_EQ (parameters->getNumChildElements(), unit.getNumParameters()) << u;
        for (int j = 0; j < unit.getNumParameters(); ++j)
        {
            // A child's position is its row number, and its tag must be the row's id.
            EXPECT_EQ (parameters->getChildElement (j)->getTagName(), unit.getParameterInfo (j)->id)
                << u << "," << j;
            EXPECT_EQ (parameters->getChildElement (j)->getAllSubText(), values[(size_t)u][(size_t)j])
                << u << "," << j;
        }
    }
    // Outside 0..4 both forms of the program give null.
    EXPECT_EQ (ZelAudioProcessor::getDefaultFxProgramText (5), nullptr);
    EXPECT_EQ (p->getDefaultFxProgram (-1), nullptr);
}

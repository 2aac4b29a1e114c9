// The program store of the processor: program elements, the framework's program interface,
// browsing (hold, preview, cancel, commit) and bank editing, on banks made by the tests.
#include "ProgramsTestUtil.h"

#include "../processor/ProcessorTestUtil.h"
#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"
#include "processor/PatchDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace progtest;

namespace
{
// Works the digest out afresh from an element made at this moment. getPatchMd5, used further down,
// reads the text recorded in PatchMD5 instead, and the two may differ once a loaded program has
// been edited.
juce::String digestOfCurrent (ZelAudioProcessor& p)
{
    return computePatchMd5 (*p.createCurrentProgramXml());
}

/** Period in samples: the shortest lag (22 to 1000 samples) whose normalised autocorrelation
    reaches 90 % of the best one, refined by a parabola through its neighbours. */
double periodOf (const float* x, size_t n)
{
    // The table is filled from lag 21 to 1001, one beyond the search range at either end, so the
    // peak test and the parabola can read both neighbours of lag 22 and of lag 1000.
    const int minLag = 22, maxLag = 1000;
    std::vector<double> r ((size_t)maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        // A longer lag leaves fewer overlapping samples. Dividing by the energies of the two
        // overlapping stretches keeps short and long lags comparable, and the floor of 1e-30 makes
        // silence give 0 instead of a division by zero.
        double sum = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = 0; i + (size_t)lag < n; ++i)
        {
            sum += (double)x[i] * x[i + (size_t)lag];
            e0 += (double)x[i] * x[i];
            e1 += (double)x[i + (size_t)lag] * x[i + (size_t)lag];
        }
        r[(size_t)lag] = sum / std::sqrt (std::max (1e-30, e0 * e1));
    }
    const double best = *std::max_element (r.begin() + minLag, r.begin() + maxLag + 1);
    int lag = minLag;
    // Two or three periods correlate about as well as one, so the maximum alone could land on a
    // multiple and report a pitch an octave too low. The loop stops at the first lag near the best
    // one that is also no smaller than its right neighbour, which is the top of the peak and not
    // its rising side. Without such a lag it ends at maxLag.
    while (lag < maxLag && !(r[(size_t)lag] >= 0.9 * best && r[(size_t)lag] >= r[(size_t)lag + 1]))
        ++lag;
    const double a = r[(size_t)lag - 1], b = r[(size_t)lag], c = r[(size_t)lag + 1];
    // The vertex of the parabola gives the fraction of a sample. With a = 0.8, b = 1.0 and c = 0.9
    // the denominator is -0.3 and the offset 0.5 * -0.1 / -0.3 = 0.17, a shift towards the larger
    // neighbour. Three values on a straight line have no vertex and leave the lag whole.
    const double denominator = a - 2.0 * b + c;
    return lag + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

/** Counts what the host hears of parameter changes. */
struct HostSpy : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

/** The bank file as it is on disk, up to its zero byte. */
std::unique_ptr<juce::XmlElement> bankOnDisk (ZelAudioProcessor& p)
{
    juce::MemoryBlock bytes;
    p.getUserBankUrl().getLocalFile().loadFileAsData (bytes);
    const auto* text = static_cast<const char*> (bytes.getData());
    // Without a zero byte the search stops at the end of the block and the whole file is parsed.
    // Text that does not parse gives null, so callers assert on the result before using it.
    const auto end = std::find (text, text + bytes.getSize(), '\0');
    return juce::parseXML (juce::String::fromUTF8 (text, (int)(end - text)));
}

// Keeps document order, so comparing the joined tags checks the sequence of the children as well
// as their presence.
juce::StringArray childTags (const juce::XmlElement& e)
{
    juce::StringArray tags;
    for (auto* child : e.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}
} // namespace

TEST (ProgramStoreElement, CurrentProgramHasEngineAndEffectParts)
{
    proctest::writeInitBank(); // a program at the table defaults: every effect active
    auto p = proctest::makeProcessor (false);
    auto program = p->createCurrentProgramXml();

    ASSERT_EQ (program->getTagName(), "ZELState");
    auto* current = program->getChildByName ("CurrentProgram");
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (childTags (*current).joinIntoString (","), "ZELProgram,FXProgram");
    EXPECT_EQ (childTags (*current->getChildByName ("ZELProgram")).joinIntoString (","),
               "Name,Author,Comment,PatchMD5,Parameters");
    EXPECT_EQ (current->getChildByName ("ZELProgram")->getChildByName ("Parameters")->getNumChildElements(),
               200);

    // The row index is the slot. Both delays list the same tags, so the FxName text is all that
    // tells them apart here.
    const char* const expected[][2] = {
        {"ZEL Phaser", "Bypass,Stereo,Speed,Feedback,Lowpass,WetDry"},
        {"ZEL Chorus", "Bypass,Rate,Depth,Mix"},
        {"ZEL Delay1", "Bypass,Time,Depth,Lowpass,Highpass,WetDry"},
        {"ZEL Delay2", "Bypass,Time,Depth,Lowpass,Highpass,WetDry"},
        {"ZEL Reverb", "Bypass,Size,Width,HighDamp,WetDry"},
    };
    auto* fxProgram = current->getChildByName ("FXProgram");
    EXPECT_EQ (childTags (*fxProgram).joinIntoString (","), "Fx0,Fx1,Fx2,Fx3,Fx4");
    for (int slot = 0; slot < 5; ++slot)
    {
        auto* fx = fxProgram->getChildByName ("Fx" + juce::String (slot));
        EXPECT_EQ (childTags (*fx).joinIntoString (","), "FxName,Parameters");
        EXPECT_EQ (getChildElementText (*fx, "FxName"), expected[slot][0]);
        EXPECT_EQ (childTags (*fx->getChildByName ("Parameters")).joinIntoString (","), expected[slot][1]);
    }
    // Switches read On/Off, other effect values carry two decimals.
    EXPECT_EQ (fxParameter (*program, 0, "Bypass")->getAllSubText(), "Off");
    EXPECT_EQ (fxParameter (*program, 1, "Depth")->getAllSubText(), "7.00");
}

TEST (ProgramStoreElement, DigestFollowsTheSoundOnly)
{
    auto p = proctest::makeProcessor (false);
    const juce::String base = digestOfCurrent (*p);
    // Two empty texts would compare equal and let the next check pass without a digest.
    ASSERT_EQ (base.length(), 32);

    p->setCurrentProgramName ("Renamed");
    p->setCurrentProgramAuthor ("Someone");
    p->setCurrentProgramComment ("A comment\nover two lines");
    EXPECT_EQ (digestOfCurrent (*p), base);

    // Every parameter moved to the far end of its range: the digest changes unless it is a Dummy row.
    for (int i = 0; i < p->getParameterCount(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p->getParameters()[i]);
        const auto range = parameter->getNormalisableRange();
        const float before = p->getParameterValue (i);
        // The value moves either way: in a range of 0 to 10, a value of 10 becomes 0 and a value
        // of 7 becomes 10.
        p->setParameterValue (i, before == range.end ? range.start : range.end);
        // Host parameters from kNumParameters on have no row in the table, so the index test must
        // come before getParameterInfo.
        const bool dummy = i < kNumParameters && juce::String (getParameterInfo (i)->id).contains ("Dummy");
        EXPECT_EQ (digestOfCurrent (*p) != base, !dummy) << "host parameter " << i;
        // Put back before the next round, so that each digest is compared with one parameter
        // moved. The check after the loop shows that nothing of the moves remained.
        p->setParameterValue (i, before);
    }
    EXPECT_EQ (digestOfCurrent (*p), base);

    // A unit renamed: its FxName text takes part too.
    p->getFxUnit (1)->setName ("ZEL Chorus 2");
    EXPECT_NE (digestOfCurrent (*p), base);
}

TEST (ProgramStoreElement, RecordedDigestIsCarriedUntilTheNextLoad)
{
    auto p = proctest::makeProcessor (false);
    auto program = makeProgram (*p, "Digest", 2);
    // makeProgram has just filled in the true digest, so the made-up one must be written
    // afterwards. As it does not come from the sound, finding it again shows that it was carried
    // over from the load and not worked out anew.
    setElementText (program->getChildByName ("CurrentProgram")
                        ->getChildByName ("ZELProgram")
                        ->getChildByName ("PatchMD5"),
                    "0123456789abcdef0123456789abcdef");
    p->loadProgramXml (*program, true);
    p->setParameterValue (3, 2.0f);
    EXPECT_EQ (getPatchMd5 (*p->createCurrentProgramXml()), "0123456789abcdef0123456789abcdef");
}

TEST (ProgramStoreElement, ProgramWithoutEffectPartPlaysDefaultsAllBypassed)
{
    auto p = proctest::makeProcessor (false);
    // First every unit away from its default program.
    auto edited = makeProgram (*p, "Edited", 0, 8.0f);
    // The chorus in slot 1 calls its mix Mix, the other four units WetDry. The value 9 differs
    // from the defaults expected below (5, 10, 5, 1 and 2), so a unit that merely kept its edit
    // would fail.
    for (int slot = 0; slot < 5; ++slot)
        setElementText (fxParameter (*edited, slot, "WetDry") != nullptr
                            ? fxParameter (*edited, slot, "WetDry")
                            : fxParameter (*edited, slot, "Mix"),
                        "9.00");
    p->loadProgramXml (*edited, true);

    auto bare = makeProgram (*p, "Bare", 0);
    auto* current = bare->getChildByName ("CurrentProgram");
    current->removeChildElement (current->getChildByName ("FXProgram"), true);

    RecordingListener listener;
    p->addListener (&listener);
    p->loadProgramXml (*bare, true);
    p->removeListener (&listener);
    EXPECT_EQ (listener.count ("loaded"), 1);

    // The values of the default effect programs, and Bypass on everywhere, in units and host.
    const std::pair<int, std::vector<float>> expected[] = {
        {0, {1.0f, 2.5f, 1.0f, 5.0f, 4.0f, 5.0f}},
        {1, {1.0f, 0.3f, 7.0f, 10.0f}},
        {2, {1.0f, 0.04f, 0.9f, 15000.0f, 10.0f, 5.0f}},
        {3, {1.0f, 0.25f, 2.9f, 890.0f, 10.0f, 1.0f}},
        {4, {1.0f, 7.0f, 7.5f, 3.0f, 2.0f}},
    };
    for (const auto& [unit, values] : expected)
    {
        // The host parameters of a unit follow each other from this offset in the unit's own
        // order, so offset + j and unit parameter j are the same setting.
        const int offset = p->getFxParameterOffset (juce::String (p->getFxUnit (unit)->getName()));
        for (size_t j = 0; j < values.size(); ++j)
        {
            EXPECT_FLOAT_EQ (p->getFxUnit (unit)->getParameter ((int)j), values[j]) << unit << "/" << j;
            // The tolerance grows with the value: 0.15 for 15000, but 0.00001 for 0.04. A fixed
            // 0.00001 would be finer than the spacing of floats near 15000.
            EXPECT_NEAR (p->getParameterValue (offset + (int)j), values[j],
                         1e-5f * std::max (1.0f, values[j]))
                << unit << "/" << j;
        }
    }
}

TEST (ProgramStoreElement, EffectElementsAreMatchedByName)
{
    auto p = proctest::makeProcessor (false);
    NxfxCore& phaser = *p->getFxUnit (0);
    NxfxCore& reverb = *p->getFxUnit (4);
    const float reverbSize = reverb.getParameter (1);
    const float chorusRate = p->getFxUnit (1)->getParameter (1);

    // The tag points at slot 4 and the name at the phaser in slot 0. Size is a reverb parameter,
    // so a load that went by the tag would show in the reverb. Speed is the only child here that
    // the phaser can take.
    auto fx =
        juce::parseXML ("<Fx4><FxName>ZEL Phaser</FxName><Parameters><Speed>3.30</Speed><Unknown>1</Unknown>"
                        "<Feedback/><Size>1.00</Size></Parameters></Fx4>");
    const float feedback = phaser.getParameter (3);
    p->loadFxProgramXml (*fx);
    EXPECT_FLOAT_EQ (phaser.getParameter (2), 3.3f);
    EXPECT_FLOAT_EQ (phaser.getParameter (3), feedback) << "a child without text is skipped";
    EXPECT_FLOAT_EQ (reverb.getParameter (1), reverbSize) << "the reverb is not named";

    // Names match exactly; an element without FxName text or without Parameters does nothing.
    for (const char* text :
         {"<Fx0><FxName>zel phaser</FxName><Parameters><Speed>5</Speed></Parameters></Fx0>",
          "<Fx0><FxName>ZEL Phaser </FxName><Parameters><Speed>5</Speed></Parameters></Fx0>",
          "<Fx0><FxName/><Parameters><Speed>5</Speed></Parameters></Fx0>",
          "<Fx0><FxName>ZEL Phaser</FxName></Fx0>"})
    {
        // Speed still holds the 3.3 loaded above, so a match on one of the first three texts would
        // show as 5. The fourth carries no values and checks that a missing Parameters element is
        // tolerated.
        p->loadFxProgramXml (*juce::parseXML (text));
        EXPECT_FLOAT_EQ (phaser.getParameter (2), 3.3f) << text;
    }

    // A whole program: slots in any order and under any tag, units it does not name keep theirs.
    auto program = makeProgram (*p, "Swapped", 0);
    auto* fxProgram = program->getChildByName ("CurrentProgram")->getChildByName ("FXProgram");
    // The effect part stays in place and names a single unit. That is a different case from a
    // program with no FXProgram at all, where every unit goes to its default program.
    fxProgram->deleteAllChildElements();
    fxProgram->addChildElement (
        juce::parseXML ("<Slot9><FxName>ZEL Reverb</FxName><Parameters><Size>2.00</Size>"
                        "</Parameters></Slot9>")
            .release());
    p->loadProgramXml (*program, true);
    EXPECT_FLOAT_EQ (reverb.getParameter (1), 2.0f);
    EXPECT_FLOAT_EQ (p->getFxUnit (1)->getParameter (1), chorusRate);
    // This is the telling value, because the default program of the phaser has a Speed of 1.
    EXPECT_FLOAT_EQ (phaser.getParameter (2), 3.3f);
}

TEST (ProgramStoreInterface, SetCurrentProgramLoadsSnapshotsAndNotifiesInOrder)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 4);
    auto* bankProgram = p->getUserBank().getChildElement (2);
    auto* part = bankProgram->getChildByName ("CurrentProgram")->getChildByName ("ZELProgram");
    part->removeChildElement (part->getChildByName ("PatchMD5"), true);
    // Worked out on a copy, because updatePatchMd5 writes into the element it is given. Called on
    // the bank program itself, it would fill in the digest before the load, and the check of the
    // bank element below would prove nothing.
    const juce::String expectedDigest = updatePatchMd5 (*std::make_unique<juce::XmlElement> (*bankProgram));

    p->setParameterValue (5, 7.0f);
    RecordingListener listener;
    p->addListener (&listener);
    p->setCurrentProgram (2);
    p->removeListener (&listener);

    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_EQ (p->getCurrentProgramName(), "P2");
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (1), -1.0f);
    EXPECT_FLOAT_EQ (p->getParameterValue (1), -1.0f);
    EXPECT_FALSE (p->isModified());
    EXPECT_EQ (getPatchMd5 (*bankProgram), expectedDigest) << "the digest is filled in memory";

    // Two "loaded" events are expected and the tail of three holds one of them, so there must be
    // at least four. The assertion also keeps end() - 3 inside the vector. What else comes before
    // the tail is left open.
    ASSERT_GE (listener.events.size(), 4u);
    const std::vector<std::string> tail (listener.events.end() - 3, listener.events.end());
    EXPECT_EQ (tail, (std::vector<std::string>{"changed 2", "loaded", "modified 0"}));
    EXPECT_EQ (listener.count ("loaded"), 2);
    EXPECT_EQ (listener.count ("changed 2"), 1);

    // The loaded program is the comparison point: one change marks it modified.
    p->setParameterValue (1, 4.0f);
    EXPECT_TRUE (p->isModified());

    // Outside the bank nothing happens.
    listener.events.clear();
    p->addListener (&listener);
    const auto values = soundValues (*p);
    p->setCurrentProgram (-1);
    // The bank has programs 0 to 3, so 4 is the first index past its end.
    p->setCurrentProgram (4);
    p->removeListener (&listener);
    EXPECT_TRUE (listener.events.empty());
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_EQ (soundValues (*p), values);
}

TEST (ProgramStoreInterface, NamesAuthorsCommentsAndRenames)
{
    proctest::writeInitBank(); // its program, and so every program fillBank makes, has no comment
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 3);
    p->setCurrentProgram (1);
    EXPECT_EQ (p->getProgramName (0), "P0");
    EXPECT_EQ (p->getProgramName (3), "");
    EXPECT_EQ (p->getProgramAuthor (0), "Maker");
    EXPECT_EQ (p->getProgramComment (0), "");
    // The getters differ outside the bank: a name comes back empty, an author as this fixed text.
    EXPECT_EQ (p->getProgramAuthor (7), "(Error: Invalid Data)");

    RecordingListener listener;
    p->addListener (&listener);
    p->changeProgramName (1, "Renamed");
    EXPECT_EQ (listener.events, (std::vector<std::string>{"modified 1", "name 1"}));
    EXPECT_EQ (p->getProgramName (1), "Renamed");
    EXPECT_EQ (p->getCurrentProgramName(), "Renamed");
    // The modified state follows from a comparison with the loaded program and is not a flag that
    // stays set: giving back the old name clears it.
    p->changeProgramName (1, "P1");
    EXPECT_EQ (listener.events.back(), "name 1");
    EXPECT_EQ (listener.events[listener.events.size() - 2], "modified 0");

    // Another bank program: only its text; outside the bank: only the notification.
    listener.events.clear();
    // Program 1 is the current one, so renaming program 0 leaves the current name and the modified
    // state alone and sends no "modified" event.
    p->changeProgramName (0, "First");
    p->changeProgramName (9, "Nothing");
    EXPECT_EQ (listener.events, (std::vector<std::string>{"name 0", "name 9"}));
    EXPECT_EQ (p->getProgramName (0), "First");
    EXPECT_EQ (p->getCurrentProgramName(), "P1");

    // A program without a Name element gets one.
    auto* part = p->getUserBank()
                     .getChildElement (2)
                     ->getChildByName ("CurrentProgram")
                     ->getChildByName ("ZELProgram");
    part->removeChildElement (part->getChildByName ("Name"), true);
    p->changeProgramName (2, "Named again");
    EXPECT_EQ (p->getProgramName (2), "Named again");

    listener.events.clear();
    // This renames the sound being edited, not a bank entry, so listeners hear "loaded" and not
    // "name".
    p->setCurrentProgramName ("Label edit");
    EXPECT_EQ (listener.events, (std::vector<std::string>{"loaded", "modified 1"}));
    EXPECT_TRUE (p->isNameModified());
    p->removeListener (&listener);
}

TEST (ProgramStoreBrowsing, PreviewIsSilentToHostAndListenersAndCancelRestoresEverything)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 4);
    p->setCurrentProgram (1);
    p->setParameterValue (3, 2.5f); // an edit before browsing
    p->setParameterValue (200, 1.0f);
    // Taken after the edits, so the cancel has to bring back the edited sound and not program 1 as
    // it stands in the bank.
    const auto host = hostValues (*p);
    const auto sound = soundValues (*p);
    const auto state = stateOf (*p);
    ASSERT_TRUE (p->isModified());

    RecordingListener listener;
    p->addListener (&listener);
    HostSpy spy;
    // The processor's own addListener hides the one of the base class, so the host side listener
    // needs the qualified call. The same holds for its removal.
    p->juce::AudioProcessor::addListener (&spy);
    p->holdCurrentProgram();
    // The second argument chooses the list: false for the bank, true for the user presets. Bank
    // program 3 is at 0 semitones and the held program 1 at -2, so a reading of 0 shows that the
    // candidate has reached the engine.
    p->previewProgram (3, false);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (1), 0.0f) << "the candidate plays";
    EXPECT_EQ (hostValues (*p), host) << "the host does not hear of it";
    EXPECT_TRUE (listener.events.empty());
    EXPECT_TRUE (p->isModified());
    EXPECT_EQ (p->getCurrentProgramName(), "P1") << "the held program's name is shown";

    // A candidate without an effect part is still not announced.
    auto bare = makeProgram (*p, "Bare", 5);
    auto* bareCurrent = bare->getChildByName ("CurrentProgram");
    bareCurrent->removeChildElement (bareCurrent->getChildByName ("FXProgram"), true);
    // The preset list takes ownership of the released element, which becomes preset 0 for the
    // preview that follows.
    p->getUserPresets().addChildElement (bare.release());
    p->previewProgram (0, true);
    // Parameter 0 is Bypass. A candidate without effects switches the units to bypassed just as a
    // normal load does, but during a preview neither kind of listener may hear of it.
    EXPECT_FLOAT_EQ (p->getFxUnit (0)->getParameter (0), 1.0f);
    EXPECT_TRUE (listener.events.empty());
    EXPECT_EQ (hostValues (*p), host);
    EXPECT_EQ (spy.changes, 0);

    // While holding: no program change, no rename of the sound.
    p->setCurrentProgram (0);
    p->setCurrentProgramName ("Ignored");
    p->changeProgramName (1, "Bank text only");
    EXPECT_EQ (p->getCurrentProgram(), 1);
    EXPECT_EQ (p->getCurrentProgramName(), "P1");
    // Renaming the bank entry is allowed during a hold. The old name is put back so that the
    // comparisons after the cancel see no difference but one the cancel itself left.
    p->changeProgramName (1, "P1");

    // The two bank renames have sent events of their own. From here on the list holds what the
    // release sends.
    listener.events.clear();
    // True cancels and restores the held program; false keeps the candidate.
    p->releaseHeldProgram (true);
    p->removeListener (&listener);
    p->juce::AudioProcessor::removeListener (&spy);
    EXPECT_GT (spy.changes, 0) << "the cancel tells the host";
    EXPECT_FALSE (p->isHoldingProgram());
    EXPECT_EQ (soundValues (*p), sound);
    EXPECT_EQ (hostValues (*p), host);
    EXPECT_TRUE (p->isModified());
    // The comparison point is still program 1 as it was loaded: the edit made before browsing
    // counts as a difference, while parameter 1, which only the previews changed, does not.
    EXPECT_TRUE (p->parameterDiffers (3));
    EXPECT_FALSE (p->parameterDiffers (1));
    EXPECT_EQ (listener.count ("loaded"), 1);
    EXPECT_EQ (stateOf (*p), state);
}

TEST (ProgramStoreBrowsing, CommitSelectsTheCandidate)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 4);
    p->setCurrentProgram (0);
    p->holdCurrentProgram();
    p->previewProgram (2, false);
    p->releaseHeldProgram (false);
    EXPECT_FALSE (p->isHoldingProgram());
    // After the release the preview is the sound, measured against the old snapshot.
    EXPECT_TRUE (p->isModified());
    // This must follow the release, since a program change is ignored while a program is held. It
    // makes program 2 the current one and the new comparison point, which clears the modified
    // state.
    p->setCurrentProgram (2);
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_FALSE (p->isModified());
    EXPECT_FLOAT_EQ (p->getParameterValue (1), -1.0f);

    // A release without a held program does nothing.
    const auto sound = soundValues (*p);
    p->releaseHeldProgram (true);
    EXPECT_EQ (soundValues (*p), sound);
}

TEST (ProgramStoreBrowsing, PreviewPlaysTheCandidateAndCancelBringsBackThePitch)
{
    auto p = proctest::makeProcessor (true);
    fillBank (*p, 4);
    p->setCurrentProgram (3); // every oscillator at 0 semitones
    // Effects with modulation or echoes would blur the autocorrelation.
    for (int u = 0; u < p->getNumFxUnits(); ++u)
        p->setFxBypass (u, true); // the dry voice, so the period is clean

    auto pitchOfNote = [&]
    {
        auto out = proctest::renderLeft (*p, 32, proctest::noteWithBreath());
        // A note off for key 60, rendered for a while so that the voice has ended its note before
        // the next measurement starts.
        proctest::renderLeft (*p, 16, {{0, 0x80, 60, 0}});
        // The second half of the note, where breath and envelopes have settled.
        return proctest::sampleRate / periodOf (out.data() + out.size() / 2, out.size() / 2);
    };

    const double held = pitchOfNote();
    p->holdCurrentProgram();
    // makeProgram copies the present sound, so it has to come after the bypasses for the candidate
    // to be equally dry. Twelve semitones double the frequency.
    p->getUserPresets().addChildElement (makeProgram (*p, "Up", 12).release());
    p->previewProgram (0, true);
    const double previewed = pitchOfNote();
    p->releaseHeldProgram (true);
    const double restored = pitchOfNote();

    // Key 60 is middle C, 440 * 2^(-9/12) = 261.63 Hz. Two percent is about 5 Hz, while the next
    // semitone is about 6 % away, so a neighbouring note would fail.
    EXPECT_NEAR (held, 261.63, 261.63 * 0.02);
    EXPECT_NEAR (previewed, 2.0 * held, held * 0.04) << "the candidate sounds an octave up";
    EXPECT_NEAR (restored, held, held * 0.02);
}

TEST (ProgramStoreBank, WriteCurrentProgramToBankAuthorRules)
{
    auto p = proctest::makeProcessor (false);
    p->setUserName ("Tester");
    fillBank (*p, 4);
    const juce::String recorded = getPatchMd5 (*p->getUserBank().getChildElement (0));

    // Unchanged sound: the maker stays the author.
    p->setCurrentProgram (0);
    EXPECT_TRUE (p->currentProgramMatchesBank());
    p->writeCurrentProgramToBank (2);
    // Fetched after the write, so the pointer belongs to what the bank holds now. The same is done
    // for slot 3 below.
    auto* slot = p->getUserBank().getChildElement (2);
    EXPECT_EQ (getProgramElementText (*slot, "Author"), "Maker");
    EXPECT_EQ (getProgramElementText (*slot, "Name"), "P0");
    EXPECT_EQ (getPatchMd5 (*slot), recorded);
    EXPECT_EQ (p->getNumPrograms(), 4);
    EXPECT_EQ (p->getCurrentProgram(), 0);

    // Changed sound: the user becomes the author; the stored digest stays the one recorded at
    // the load.
    p->setParameterValue (3, 1.5f);
    p->writeCurrentProgramToBank (3);
    slot = p->getUserBank().getChildElement (3);
    EXPECT_EQ (getProgramElementText (*slot, "Author"), "Tester");
    // A stored digest therefore names the program the sound started from and need not fit the
    // sound in the slot. Comparing computed digests, as the next line does, is the way to tell
    // whether two sounds differ.
    EXPECT_EQ (getPatchMd5 (*slot), recorded);
    EXPECT_NE (computePatchMd5 (*slot), computePatchMd5 (*p->getUserBank().getChildElement (0)));
    EXPECT_EQ (synthParameter (*slot, "Osc1SawLevel")->getAllSubText(), "1.50");

    // A user preset without a digest: the recorded digest is empty, so the user is the author.
    auto preset = makeProgram (*p, "Preset", 1, 1.0f, "Stranger");
    auto* part = preset->getChildByName ("CurrentProgram")->getChildByName ("ZELProgram");
    part->removeChildElement (part->getChildByName ("PatchMD5"), true);
    p->getUserPresets().addChildElement (preset.release());
    // The preset is loaded and written without an edit in between, so the missing digest alone
    // turns the author from "Stranger" into the user.
    p->loadUserPreset (0);
    p->loadUserPreset (1); // outside the list: nothing
    EXPECT_EQ (p->getCurrentProgramName(), "Preset");
    EXPECT_EQ (p->getNumUserPresets(), 1);
    EXPECT_EQ (p->getUserPresetName (0), "Preset");
    EXPECT_EQ (p->getUserPresetName (1), "");
    EXPECT_FALSE (p->currentProgramMatchesBank());
    p->writeCurrentProgramToBank (1);
    EXPECT_EQ (getProgramElementText (*p->getUserBank().getChildElement (1), "Author"), "Tester");

    // Every write saves the bank.
    auto onDisk = bankOnDisk (*p);
    ASSERT_NE (onDisk, nullptr);
    // With false, the order of attributes has to agree too.
    EXPECT_TRUE (onDisk->isEquivalentTo (&p->getUserBank(), false));

    // Outside the bank: nothing.
    const juce::String bank = p->getUserBank().toString();
    p->writeCurrentProgramToBank (4);
    p->writeCurrentProgramToBank (-1);
    EXPECT_EQ (p->getUserBank().toString(), bank);
}

TEST (ProgramStoreBank, MoveBankPrograms)
{
    struct Case
    {
        // Rows are half-open: {2, 4} means programs 2 and 3.
        std::vector<juce::Range<int>> rows;
        int insertIndex;
        const char* order;
        juce::Range<int> result;
    };
    // The insert index counts positions before the move. In the second case rows 2 and 3 lie ahead
    // of index 6, so the block lands at 6 - 2 = 4 and fills 4 and 5. In the fourth only row 1 lies
    // ahead of index 5, so P1 and P8 join up at 5 - 1 = 4. Indices of -1 and 99 are clamped to the
    // start and the end.
    const Case cases[] = {
        {{{5, 6}}, 0, "P5,P0,P1,P2,P3,P4,P6,P7,P8,P9", {0, 1}},
        {{{2, 4}}, 6, "P0,P1,P4,P5,P2,P3,P6,P7,P8,P9", {4, 6}},
        {{{7, 8}}, -1, "P7,P0,P1,P2,P3,P4,P5,P6,P8,P9", {0, 1}},
        {{{1, 2}, {8, 9}}, 5, "P0,P2,P3,P4,P1,P8,P5,P6,P7,P9", {4, 6}},
        {{{0, 2}}, 10, "P2,P3,P4,P5,P6,P7,P8,P9,P0,P1", {8, 10}},
        {{{3, 4}}, 99, "P0,P1,P2,P4,P5,P6,P7,P8,P9,P3", {9, 10}},
        {{{9, 12}}, 0, "P9,P0,P1,P2,P3,P4,P5,P6,P7,P8", {0, 1}}, // rows past the bank are ignored
    };
    auto p = proctest::makeProcessor (false);
    for (const auto& c : cases)
    {
        // Each case starts from P0 to P9 in order, because the previous one has rearranged the
        // bank.
        fillBank (*p, 10);
        p->setCurrentProgram (4);
        juce::SparseSet<int> rows;
        for (const auto& r : c.rows)
            rows.addRange (r);
        RecordingListener listener;
        p->addListener (&listener);
        const auto result = p->moveBankPrograms (rows, c.insertIndex);
        p->removeListener (&listener);

        EXPECT_EQ (bankNames (*p), c.order) << c.insertIndex;
        // Rows that were apart come back as one range, since the moved programs end up next to
        // each other.
        ASSERT_EQ (result.getNumRanges(), 1) << c.insertIndex;
        EXPECT_EQ (result.getRange (0), c.result) << c.order;
        EXPECT_EQ (listener.events, (std::vector<std::string>{"order"}));
        // The selection keeps its position and does not follow the program: after the first case
        // index 4 holds P3.
        EXPECT_EQ (p->getCurrentProgram(), 4) << "the index stays";
        auto onDisk = bankOnDisk (*p);
        ASSERT_NE (onDisk, nullptr);
        EXPECT_TRUE (onDisk->isEquivalentTo (&p->getUserBank(), false)) << "the move is saved";
    }
}

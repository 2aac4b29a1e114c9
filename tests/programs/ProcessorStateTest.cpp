// The processor's host state: the block it writes, a round trip into a fresh processor with every
// setting, malformed blocks, the clamps, a state saved while browsing, and the view settings that
// are applied after the restore.
#include "ProgramsTestUtil.h"

#include "../processor/ProcessorTestUtil.h"
#include "effects/NxfxCore.h"
#include "engine/ZelCore.h"
#include "processor/HostState.h"
#include "processor/PatchDigest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace progtest;

namespace
{
/** A state with one setting element replaced (or added) by tag. */
std::string withSetting (const std::string& state, const char* tag, const char* text)
{
    // The block is unpacked, edited as XML and packed again, so that its length field fits the new
    // text. Patching the bytes directly would leave the old length in place.
    auto xml = hoststate::readBlock (state.data(), (int)state.size());
    // An unreadable state gives an empty string.
    if (xml == nullptr)
        return {};
    // The old element goes first, because the new one is appended at the end and a reader taking
    // the first match would still find the old value. A null text drops the setting altogether.
    if (auto* old = xml->getChildByName (tag))
        xml->removeChildElement (old, true);
    if (text != nullptr)
        xml->createNewChildElement (tag)->addTextElement (text);
    juce::MemoryBlock block;
    hoststate::writeBlock (*xml, block);
    // The size is passed along because the block holds zero bytes, at which a plain C string would
    // end.
    return {static_cast<const char*> (block.getData()), block.getSize()};
}

/** Every setting away from its initial value. */
void changeEverySetting (ZelAudioProcessor& p)
{
    // The tuning stays below the 445 Hz limit checked further down, so it comes back unchanged
    // from a round trip. Effect units 1, 2 and 4 are left alone, which gives the saved state a mix
    // of bypass flags.
    p.getEngine().setMasterTuneHz (441.5);
    p.setMidiProgramChangeFilter (false);
    p.setMobileEditor (true);
    p.setMobileEditorSize (2);
    p.setDesktopEditorSize (3);
    p.setEditorSize (1300, 720);
    p.setKnobMode (0);
    p.setBackgroundAudio (true);
    p.getEngine().setBreathCC (11);
    p.getEngine().setVibratoCC (12);
    p.getEngine().setGlideCC (13);
    p.setFxBypass (0, true);
    p.setFxBypass (3, true);
}

/** Optionally writes real state blocks as seeds of the state fuzz target. */
void writeSeed (const std::string& name, const std::string& bytes)
{
    // Does nothing unless the variable is set. An existing seed of the same name is overwritten,
    // and juce::File expects the directory as an absolute path.
    if (const char* dir = std::getenv ("ZEL_WRITE_STATE_SEEDS"))
        juce::File (dir).getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

// Pins the layout byte by byte: four magic bytes, a four-byte length with the lowest byte first,
// the XML on one line and a closing zero. Hosts keep such blocks in their projects, so a change
// here would affect saved sessions.
TEST (HostStateProcessor, BlockIsTheFrameworkFormat)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 3);
    p->setCurrentProgram (1);
    const std::string state = stateOf (*p);
    writeSeed ("bank-program.state", state);

    // Four magic bytes, four length bytes and the closing zero make nine, so a larger block has
    // some XML in it. The test stops here if not, as the lines below index into the header.
    ASSERT_GT (state.size(), 9u);
    EXPECT_EQ (state.substr (0, 4), "VC2!");
    // Each byte passes through uint8_t first, since char may be signed: 0x80 would otherwise widen
    // to 0xFFFFFF80 and spoil the upper bytes.
    const auto length = (uint32_t)(uint8_t)state[4] | (uint32_t)(uint8_t)state[5] << 8 |
                        (uint32_t)(uint8_t)state[6] << 16 | (uint32_t)(uint8_t)state[7] << 24;
    // The length counts the XML text alone, without the eight header bytes and the closing zero.
    EXPECT_EQ (length, state.size() - 9);
    EXPECT_EQ (state.back(), '\0');
    EXPECT_EQ (state.find_first_of ("\r\n"), std::string::npos);

    // Byte for byte what the framework writes, and the framework reads it back.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), (int)state.size());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (*xml, framework);
    EXPECT_EQ (std::string (static_cast<const char*> (framework.getData()), framework.getSize()), state);

    // The root is the program element with the eighteen settings after its own child.
    juce::StringArray tags;
    // Joining the tags in document order makes a missing, additional or moved setting fail the
    // comparison.
    for (auto* child : xml->getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (
        tags.joinIntoString (","),
        "CurrentProgram,ProgramIndex,Tuning,MidiProgramChangeFilter,MobileEditor,MobileEditorSize,"
        "DesktopEditorSize,EditorWidth,EditorHeight,KnobMode,BackgroundAudio,BreathCC,VibratoCC,GlideCC,"
        "FxBypassPhaser,FxBypassChorus,FxBypassDelay1,FxBypassDelay2,FxBypassReverb");
    EXPECT_EQ (getProgramElementText (*xml, "Name"), "P1");
    EXPECT_EQ (getChildElementText (*xml, "ProgramIndex"), "1");
    EXPECT_EQ (getChildElementText (*xml, "Tuning"), "440");
    EXPECT_EQ (getChildElementText (*xml, "EditorWidth"), "-1");
}

// Saves a changed processor and restores it into a new one. The checks come in two stages: sound,
// program and engine settings right after setState, the view settings after the message loop has
// run.
TEST (HostStateProcessor, RoundTripIntoAFreshProcessorWithEverySetting)
{
    auto a = proctest::makeProcessor (false);
    fillBank (*a, 4);
    a->setCurrentProgram (2);
    changeEverySetting (*a);
    // The edits follow the program selection, so the sound no longer equals bank program 2. The
    // block must carry the sound itself, as the index alone would bring back the unedited program.
    a->setParameterValue (3, 6.5f);   // an edited program
    a->setParameterValue (207, 4.0f); // and an edited effect
    a->setCurrentProgramName ("Edited");
    const std::string state = stateOf (*a);
    const auto sound = soundValues (*a);
    writeSeed ("edited-every-setting.state", state);

    // The second processor gets the same bank, which gives the restored sound an unedited program
    // 2 to be compared with for isModified.
    auto b = proctest::makeProcessor (false);
    fillBank (*b, 4);
    RecordingListener listener;
    b->addListener (&listener);
    setState (*b, state);

    // Sound and program at once; the view settings only once the message loop has run.
    EXPECT_EQ (b->getCurrentProgram(), 2);
    EXPECT_EQ (soundValues (*b), sound);
    EXPECT_EQ (hostValues (*b), hostValues (*a));
    EXPECT_EQ (b->getCurrentProgramName(), "Edited");
    EXPECT_TRUE (b->isModified()) << "the restored program differs from bank program 2";
    EXPECT_DOUBLE_EQ (b->getEngine().getMasterTuneHz(), 441.5);
    EXPECT_FALSE (b->getMidiProgramChangeFilter());
    EXPECT_EQ (b->getEngine().getBreathCC(), 11);
    EXPECT_EQ (b->getEngine().getVibratoCC(), 12);
    EXPECT_EQ (b->getEngine().getGlideCC(), 13);
    EXPECT_TRUE (b->getBackgroundAudio());
    EXPECT_TRUE (b->getFxBypass (0));
    EXPECT_TRUE (b->getFxBypass (3));
    // No knob event yet shows that the view setting has not been applied inside setState.
    EXPECT_EQ (listener.count ("knob 0"), 0);

    zeltest::pumpFor (50);
    // The listener is declared after the processor and so is destroyed first; it has to be removed
    // before that, or the processor would keep a dangling pointer.
    b->removeListener (&listener);
    EXPECT_EQ (listener.count ("knob 0"), 1);
    EXPECT_EQ (listener.count ("bypass 0 1") + listener.count ("bypass 3 1"), 2);
    EXPECT_EQ (b->getKnobMode(), 0);
    EXPECT_TRUE (b->isMobileEditor());
    EXPECT_EQ (b->getMobileEditorSize(), 2);
    EXPECT_EQ (b->getDesktopEditorSize(), 3);
    EXPECT_EQ (b->getEditorWidth(), 1300);
    EXPECT_EQ (b->getEditorHeight(), 720);

    EXPECT_EQ (stateOf (*b), state) << "the restored processor saves the same block";

    // The restored program stays modified after a further change elsewhere.
    b->setParameterValue (20, 10.0f);
    EXPECT_TRUE (b->isModified());
}

// Feeds spoiled blocks to a processor with a known state and expects neither a changed state nor a
// listener event.
TEST (HostStateProcessor, MalformedBlocksChangeNothing)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 3);
    p->setCurrentProgram (1);
    const std::string good = stateOf (*p);
    // The spoiled blocks come from a processor with another program and other settings. A block
    // that was applied even in part could then show up as a difference from the good state.
    auto other = proctest::makeProcessor (false);
    fillBank (*other, 3);
    other->setCurrentProgram (2);
    changeEverySetting (*other);
    const std::string foreign = stateOf (*other); // a valid block the cases below spoil

    std::string wrongMagic = foreign;
    wrongMagic[0] = 'X';
    std::string lengthTooLong = foreign;
    lengthTooLong[4] = (char)((uint8_t)lengthTooLong[4] + 1);
    // The header itself is valid and its length of 5 matches "hello", so the refusal has to come
    // from the XML parser. The string is later built with an explicit size of 14, 4 + 4 + 5 + 1,
    // because it contains zero bytes.
    const char* const notXml = "VC2!\x05\0\0\0hello";

    // Eight bytes are a header with no text behind it. Cutting ten bytes removes the closing zero
    // and the last nine bytes of XML, so the root element is left unclosed.
    const std::pair<const char*, std::string> cases[] = {
        {"8 bytes", foreign.substr (0, 8)},
        {"wrong magic", wrongMagic},
        {"truncated", foreign.substr (0, foreign.size() - 10)},
        {"length past the data", lengthTooLong},
        {"not XML", std::string (notXml, 14)},
        {"empty", std::string()},
    };
    RecordingListener listener;
    p->addListener (&listener);
    for (const auto& [what, bytes] : cases)
    {
        setState (*p, bytes);
        // View settings are applied from the message loop, so a wrongly accepted block might show
        // its effect just after the loop has run.
        zeltest::pumpFor (10);
        EXPECT_EQ (stateOf (*p), good) << what;
    }
    p->removeListener (&listener);
    EXPECT_TRUE (listener.events.empty());
}

// Out-of-range values are not handled alike. Sizes and finite tunings go to the nearest limit,
// while an unknown knob mode, a program index outside the bank and a tuning that is no number fall
// back to a fixed value.
TEST (HostStateProcessor, OutsideValuesAreClamped)
{
    auto p = proctest::makeProcessor (false);
    fillBank (*p, 3);
    const std::string state = stateOf (*p);

    struct Case
    {
        const char* tag;
        const char* text;
        std::function<bool (ZelAudioProcessor&)> expect;
    };
    // With three programs the valid indexes are 0 to 2, so 3 and -1 both select program 0. The
    // height text exceeds a 32-bit int and must still end at 4 * 960 = 3840. BreathCC is the
    // exception: it stays above 127, the highest MIDI controller number, instead of being pulled
    // down to it.
    const Case cases[] = {
        {"MobileEditorSize", "7", [] (ZelAudioProcessor& q) { return q.getMobileEditorSize() == 2; }},
        {"DesktopEditorSize", "0", [] (ZelAudioProcessor& q) { return q.getDesktopEditorSize() == 1; }},
        {"KnobMode", "3", [] (ZelAudioProcessor& q) { return q.getKnobMode() == 0; }},
        {"EditorWidth", "100000", [] (ZelAudioProcessor& q) { return q.getEditorWidth() == 4 * 1752; }},
        {"EditorHeight", "99999999999", [] (ZelAudioProcessor& q) { return q.getEditorHeight() == 4 * 960; }},
        {"Tuning", "500", [] (ZelAudioProcessor& q) { return q.getEngine().getMasterTuneHz() == 445.0; }},
        {"Tuning", "nan", [] (ZelAudioProcessor& q) { return q.getEngine().getMasterTuneHz() == 440.0; }},
        {"ProgramIndex", "3", [] (ZelAudioProcessor& q) { return q.getCurrentProgram() == 0; }},
        {"ProgramIndex", "-1", [] (ZelAudioProcessor& q) { return q.getCurrentProgram() == 0; }},
        {"BreathCC", "2147483647", [] (ZelAudioProcessor& q) { return q.getEngine().getBreathCC() > 127; }},
    };
    for (const auto& c : cases)
    {
        // A new processor for each case keeps one setting's result from carrying over into the
        // next.
        auto q = proctest::makeProcessor (false);
        fillBank (*q, 3);
        setState (*q, withSetting (state, c.tag, c.text));
        zeltest::pumpFor (20);
        EXPECT_TRUE (c.expect (*q)) << c.tag << " = " << c.text;
    }

    // Non-finite parameter texts in the program take the row defaults.
    auto q = proctest::makeProcessor (false);
    auto xml = hoststate::readBlock (state.data(), (int)state.size());
    // One text is spoiled in the synth list and one in the effect list, so both ways of reading
    // parameters are covered.
    setElementText (synthParameter (*xml, "Osc1SawLevel"), "nan");
    setElementText (fxParameter (*xml, 0, "Speed"), "inf");
    juce::MemoryBlock block;
    hoststate::writeBlock (*xml, block);
    q->setStateInformation (block.getData(), (int)block.getSize());
    // No message loop run is needed before these checks, since the sound is restored inside
    // setStateInformation.
    EXPECT_FLOAT_EQ (q->getEngine().getParameter (3), 10.0f);
    EXPECT_FLOAT_EQ (q->getFxUnit (0)->getParameter (2), 1.0f);
}

// While a program is held, previewing another changes the sound that is heard. The saved state
// must contain the held program, so that a project saved during browsing does not reopen with the
// previewed one.
TEST (HostStateProcessor, StateSavedWhileHoldingRestoresTheHeldProgram)
{
    auto a = proctest::makeProcessor (false);
    fillBank (*a, 4);
    a->setCurrentProgram (1);
    const auto held = soundValues (*a);
    a->holdCurrentProgram();
    a->previewProgram (3, false);
    // If the preview sounded like the held program, the comparison at the end would pass whichever
    // of the two was saved, so the test stops here.
    ASSERT_NE (soundValues (*a), held);
    const std::string state = stateOf (*a);
    writeSeed ("while-holding.state", state);

    auto b = proctest::makeProcessor (false);
    fillBank (*b, 4);
    setState (*b, state);
    EXPECT_EQ (soundValues (*b), held);
    EXPECT_EQ (b->getCurrentProgramName(), "P1");
}

// The view settings are posted to the message loop and can run after their processor has been
// destroyed. The posted work must notice this and neither touch the dead object nor reach another
// processor.
TEST (HostStateProcessor, ViewSettingsPostedAfterTheProcessorIsGoneDoNothing)
{
    // Lives through the whole test, so its unchanged state shows that the late settings did not
    // land in a different processor.
    auto survivor = proctest::makeProcessor (false);
    const std::string survivorState = stateOf (*survivor);
    {
        auto p = proctest::makeProcessor (false);
        changeEverySetting (*p);
        const std::string state = stateOf (*p);
        auto q = proctest::makeProcessor (false);
        setState (*q, state); // posts the view settings of q
    }                         // q is destroyed before the message loop runs
    // The posted work gets its turn here, with q already gone.
    zeltest::pumpFor (50);
    EXPECT_EQ (stateOf (*survivor), survivorState);
}

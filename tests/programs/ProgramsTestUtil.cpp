/*
 * Builds test programs by copying the processor's present sound into an XML element, changing a
 * few texts in it and refreshing its digest, then fills a bank with such copies. The lookups walk
 * the element tree and give null when a level is missing, which setElementText accepts silently.
 * The remaining functions flatten host values, sound values, bank names and saved state into plain
 * vectors and strings, so that a test can take one before an action and compare it afterwards.
 */
#include "ProgramsTestUtil.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"
#include "processor/PatchDigest.h"

#include <algorithm>

namespace progtest
{
int RecordingListener::count (const std::string& event) const
{
    return (int)std::count (events.begin(), events.end(), event);
}

juce::XmlElement* synthParameter (juce::XmlElement& program, const char* id)
{
    auto* current = program.getChildByName ("CurrentProgram");
    auto* part = current != nullptr ? current->getChildByName ("ZELProgram") : nullptr;
    auto* parameters = part != nullptr ? part->getChildByName ("Parameters") : nullptr;
    return parameters != nullptr ? parameters->getChildByName (id) : nullptr;
}

juce::XmlElement* fxParameter (juce::XmlElement& program, int slot, const char* tag)
{
    auto* current = program.getChildByName ("CurrentProgram");
    auto* fxProgram = current != nullptr ? current->getChildByName ("FXProgram") : nullptr;
    auto* fx = fxProgram != nullptr ? fxProgram->getChildByName ("Fx" + juce::String (slot)) : nullptr;
    auto* parameters = fx != nullptr ? fx->getChildByName ("Parameters") : nullptr;
    return parameters != nullptr ? parameters->getChildByName (tag) : nullptr;
}

void setElementText (juce::XmlElement* element, const juce::String& text)
{
    if (element == nullptr)
        return;
    // Clearing first makes the new text replace the old one instead of being added to it.
    element->deleteAllChildElements();
    element->addTextElement (text);
}

std::unique_ptr<juce::XmlElement> makeProgram (ZelAudioProcessor& p, const juce::String& name, int semitones,
                                               float speed, const juce::String& author)
{
    auto program = p.createCurrentProgramXml();
    auto* part = program->getChildByName ("CurrentProgram")->getChildByName ("ZELProgram");
    setElementText (part->getChildByName ("Name"), name);
    setElementText (part->getChildByName ("Author"), author);
    for (const char* id : {"Osc1Semi", "Osc2Semi", "Osc3Semi", "Osc4Semi"})
        setElementText (synthParameter (*program, id), juce::String (semitones));
    setElementText (fxParameter (*program, 0, "Speed"), juce::String (speed, 2));
    // The digest comes last because it depends on the semitones and the speed set above.
    updatePatchMd5 (*program);
    return program;
}

void fillBank (ZelAudioProcessor& p, int count)
{
    auto& bank = p.getUserBank();
    bank.deleteAllChildElements();
    // Names do not count in the digest, so pitch and speed make the sounds distinct: P0 is at -3
    // semitones and speed 1.00, P3 at 0 and 1.30. Only the bank in memory is filled; nothing is
    // saved here.
    for (int k = 0; k < count; ++k)
        bank.addChildElement (
            makeProgram (p, "P" + juce::String (k), k - 3, 1.0f + (float)k / 10.0f).release());
}

std::string bankNames (ZelAudioProcessor& p)
{
    juce::StringArray names;
    for (int k = 0; k < p.getNumPrograms(); ++k)
        names.add (p.getProgramName (k));
    return names.joinIntoString (",").toStdString();
}

std::vector<float> hostValues (const ZelAudioProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < p.getParameterCount(); ++i)
        values.push_back (p.getParameterValue (i));
    return values;
}

std::vector<float> soundValues (ZelAudioProcessor& p)
{
    std::vector<float> values;
    // Engine values come first, then the units, so equal positions in two results mean the same
    // setting.
    for (int i = 0; i < kNumParameters; ++i)
        values.push_back (p.getEngine().getParameter (i));
    for (int u = 0; u < p.getNumFxUnits(); ++u)
        for (int j = 0; j < p.getFxUnit (u)->getNumParameters(); ++j)
            values.push_back (p.getFxUnit (u)->getParameter (j));
    return values;
}

std::string stateOf (ZelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // An empty block may have no data pointer, which must not reach the string constructor.
    if (block.getSize() == 0)
        return {};
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void setState (ZelAudioProcessor& p, const std::string& bytes)
{
    p.setStateInformation (bytes.data(), (int)bytes.size());
}
} // namespace progtest

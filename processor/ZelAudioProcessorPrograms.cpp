// The program store of the processor: the framework's program interface over the user bank,
// loading and creating program elements, the current program's texts, the browsing protocol
// (hold, preview, commit or cancel) and bank editing. Message thread only.
#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "engine/ZelCore.h"
#include "processor/PatchDigest.h"
#include "processor/ProgramElement.h"

#include <algorithm>
#include <vector>

namespace
{
// Compared exactly with the units' own names. A name that matches no unit is passed over silently,
// and that effect would stay active.
const char* const fxUnitNames[] = {"ZEL Phaser", "ZEL Chorus", "ZEL Delay1", "ZEL Delay2", "ZEL Reverb"};

juce::String fromStd (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}
} // namespace

//==================================================================================================
// Program elements

std::unique_ptr<juce::XmlElement> ZelAudioProcessor::createCurrentProgramXml() const
{
    // Describes what the engine plays now. During a preview that is the previewed sound, not the
    // held program.
    return makeProgramElement (*engine, effectUnits);
}

// Applies a program to the engine and the effects. With notifyHost false it is a silent preview;
// with true the host parameters and the listeners follow.
void ZelAudioProcessor::loadProgramXml (const juce::XmlElement& program, bool notifyHost)
{
    // A program that the engine cannot read still gets its effect part and the notifications.
    applyProgramToEngine (program, *engine);

    // Without a CurrentProgram element the effects keep their settings, and the defaults are not
    // applied either.
    if (const auto* current = program.getChildByName ("CurrentProgram"))
    {
        if (const auto* fxProgram = current->getChildByName ("FXProgram"))
        {
            for (const auto* fx : fxProgram->getChildIterator())
                if (!fx->isTextElement())
                    loadFxProgramXml (*fx);
        }
        else
        {
            // The defaults go in before the bypass below, since they carry Bypass Off and would
            // switch the effects on again.
            for (const auto& defaults : defaultFxPrograms)
                if (defaults != nullptr)
                    loadFxProgramXml (*defaults);
            // Such a program plays with every effect bypassed. A preview sets the units alone, so
            // that the host parameters and the modified flags keep their state until a commit.
            for (const char* name : fxUnitNames)
            {
                // bypassFxUnit goes through the host parameter, whose callback sets the unit. The
                // other branch writes the unit's parameter 0, the same switch, directly.
                if (notifyHost)
                    bypassFxUnit (name);
                else
                    for (auto& unit : effectUnits)
                        if (unit->getName() == name)
                            unit->setParameter (0, 1.0f, 0);
            }
        }
    }

    if (!notifyHost)
        return;
    // Comes before the notification, so that listeners reading parameter values already find the
    // new program's.
    pushValuesToHost();
    callListeners ([] (Listener& l) { l.programLoaded(); });
}

void ZelAudioProcessor::loadFxProgramXml (const juce::XmlElement& fx)
{
    applyFxProgramElement (fx, effectUnits);
}

//==================================================================================================
// The framework's program interface

const juce::XmlElement* ZelAudioProcessor::getBankProgram (int index) const
{
    // An index past the end gives nullptr as well, because getChildElement returns null there.
    return userBank != nullptr && index >= 0 ? userBank->getChildElement (index) : nullptr;
}

void ZelAudioProcessor::setCurrentProgram (int index)
{
    // While a program is held the engine carries a preview, and switching would mix up the two. A
    // browser that commits a bank program therefore has to call releaseHeldProgram first.
    if (holding || index < 0 || index >= getNumPrograms())
        return;
    currentProgramIndex = index;

    // The digest goes into the bank in memory; the file gets it with the next save of the bank.
    auto* program = userBank->getChildElement (index);
    if (getPatchMd5 (*program).isEmpty())
        updatePatchMd5 (*program);

    // The order matters. Loading sends each value through parameterValueChanged, which compares it
    // with the old snapshot and may set marks. The new snapshot and the cleared flags then remove
    // them, and the name is read once the engine has it.
    loadProgramXml (*program, true);
    takeValueSnapshot();
    loadedProgramName = getCurrentProgramName();
    nameModified = false;
    modified = false;

    callListeners ([index] (Listener& l) { l.currentProgramChanged (index); });
    // loadProgramXml has already sent this once, but before the snapshot was taken. Listeners that
    // read the marks get the cleared ones this time.
    callListeners ([] (Listener& l) { l.programLoaded(); });
    callListeners ([] (Listener& l) { l.programModifiedChanged (false); });
}

const juce::String ZelAudioProcessor::getProgramName (int index)
{
    if (const auto* program = getBankProgram (index))
    {
        const juce::String name = getProgramElementText (*program, "Name");
        // The placeholder for unreadable data is not shown as a name; the caller gets an empty
        // string instead.
        return name == invalidProgramDataText ? juce::String() : name;
    }
    return {};
}

void ZelAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (auto* program = userBank != nullptr && index >= 0 ? userBank->getChildElement (index) : nullptr)
    {
        // A program without a Name element gets one, so the rename is never lost.
        if (auto* current = program->getChildByName ("CurrentProgram"))
            if (auto* programElement = current->getChildByName ("ZELProgram"))
            {
                auto* name = programElement->getChildByName ("Name");
                if (name == nullptr)
                {
                    name = new juce::XmlElement ("Name");
                    // Index 0 makes Name the first child. The parent element takes ownership of
                    // the new element.
                    programElement->insertChildElement (name, 0);
                }
                // The old text is removed first because addTextElement adds to what is there.
                name->deleteAllChildElements();
                name->addTextElement (newName);
            }
    }

    // The engine holds the current program's name only while nothing is held. During a preview its
    // name belongs to the previewed program and is left alone.
    if (!holding && index == currentProgramIndex)
    {
        engine->setName (newName.toStdString());
        nameModified = getCurrentProgramName() != loadedProgramName;
        modified = nameModified || parametersModified;
        const bool nowModified = modified;
        callListeners ([nowModified] (Listener& l) { l.programModifiedChanged (nowModified); });
    }

    callListeners ([index] (Listener& l) { l.programNameChanged (index); });
}

//==================================================================================================
// Current program texts

juce::String ZelAudioProcessor::getCurrentProgramName() const
{
    // The engine has the previewed program's name at this time, so the held element is asked
    // instead.
    if (holding && heldProgram != nullptr)
        return getProgramElementText (*heldProgram, "Name");
    return fromStd (engine->getName());
}

void ZelAudioProcessor::setCurrentProgramName (const juce::String& name)
{
    // A rename during a preview would land on the previewed sound in the engine, so it is ignored.
    if (holding)
        return;
    engine->setName (name.toStdString());
    nameModified = getCurrentProgramName() != loadedProgramName;
    modified = nameModified || parametersModified;
    const bool nowModified = modified;
    callListeners ([] (Listener& l) { l.programLoaded(); });
    callListeners ([nowModified] (Listener& l) { l.programModifiedChanged (nowModified); });
}

juce::String ZelAudioProcessor::getCurrentProgramComment() const
{
    return fromStd (engine->getComment());
}

void ZelAudioProcessor::setCurrentProgramComment (const juce::String& comment)
{
    engine->setComment (comment.toStdString());
}

void ZelAudioProcessor::setCurrentProgramAuthor (const juce::String& author)
{
    engine->setAuthor (author.toStdString());
}

juce::String ZelAudioProcessor::getProgramAuthor (int index) const
{
    const auto* program = getBankProgram (index);
    // An index without a program gives the invalid-data text, whereas getProgramName gives an
    // empty string.
    return program != nullptr ? getProgramElementText (*program, "Author")
                              : juce::String (invalidProgramDataText);
}

juce::String ZelAudioProcessor::getProgramComment (int index) const
{
    const auto* program = getBankProgram (index);
    return program != nullptr ? getProgramElementText (*program, "Comment")
                              : juce::String (invalidProgramDataText);
}

bool ZelAudioProcessor::currentProgramMatchesBank() const
{
    const auto* program = getBankProgram (currentProgramIndex);
    // Both digests are computed afresh, so a digest recorded earlier in either element does not
    // decide the result. An index without a program counts as no match.
    return program != nullptr && computePatchMd5 (*createCurrentProgramXml()) == computePatchMd5 (*program);
}

//==================================================================================================
// Browsing

void ZelAudioProcessor::holdCurrentProgram()
{
    // Has to be called before the first preview, since it captures whatever the engine plays. A
    // second call during a preview would replace the held program with the previewed one.
    heldProgram = createCurrentProgramXml();
    holding = true;
}

void ZelAudioProcessor::previewProgram (int index, bool fromUserPresets)
{
    const juce::XmlElement* program = fromUserPresets
                                          ? (index >= 0 ? userPresets->getChildElement (index) : nullptr)
                                          : getBankProgram (index);
    if (program != nullptr)
        loadProgramXml (*program, false);
}

void ZelAudioProcessor::releaseHeldProgram (bool restore)
{
    if (!holding)
        return;
    // Restoring is the cancel case: the held sound returns and the host is told. On a commit the
    // held program is simply dropped.
    if (restore && heldProgram != nullptr)
        loadProgramXml (*heldProgram, true);
    heldProgram.reset();
    holding = false;
    // Runs after holding is cleared, because getCurrentProgramName would otherwise not yet read
    // the engine's name.
    updateModifiedState();
}

void ZelAudioProcessor::loadUserPreset (int index)
{
    // The bank index and the snapshot stay as they are, so the preset counts as an edit of the
    // current program. The range test also covers missing presets, for which the count is 0.
    if (index >= 0 && index < getNumUserPresets())
        loadProgramXml (*userPresets->getChildElement (index), true);
}

int ZelAudioProcessor::getNumUserPresets() const
{
    return userPresets != nullptr ? userPresets->getNumChildElements() : 0;
}

juce::String ZelAudioProcessor::getUserPresetName (int index) const
{
    const auto* program =
        index >= 0 && userPresets != nullptr ? userPresets->getChildElement (index) : nullptr;
    if (program == nullptr)
        return {};
    const juce::String name = getProgramElementText (*program, "Name");
    return name == invalidProgramDataText ? juce::String() : name;
}

//==================================================================================================
// Bank editing

void ZelAudioProcessor::writeCurrentProgramToBank (int index)
{
    auto* slot = userBank != nullptr && index >= 0 ? userBank->getChildElement (index) : nullptr;
    if (slot == nullptr)
        return;

    auto program = createCurrentProgramXml();
    // Read before updatePatchMd5, which overwrites the recorded digest with the fresh one.
    const juce::String recorded = getPatchMd5 (*program);
    const juce::String fresh = updatePatchMd5 (*program);

    // The sound changed since it was loaded (or was never digested): it is now the user's. The
    // stored program keeps the digest recorded at the load, as browsers compare against it.
    if (fresh != recorded)
    {
        engine->setAuthor (getUserName().toStdString());
        // Built again so that it carries the new author. This also discards the element into which
        // the fresh digest was written.
        program = createCurrentProgramXml();
    }

    // The bank deletes the old element and takes ownership of the new one, so slot must not be
    // used after this line.
    userBank->replaceChildElement (slot, program.release());
    saveUserBank();
}

// Moves the rows as one block and returns their new positions. With A B C D E, rows 1 and 3 and
// insert index 4, D and B are taken out, the index drops to 2, and the bank becomes A C B D E with
// rows 2 and 3 returned.
juce::SparseSet<int> ZelAudioProcessor::moveBankPrograms (const juce::SparseSet<int>& rows, int insertIndex)
{
    const int originalInsert = std::max (0, insertIndex);
    int insert = originalInsert;

    std::vector<juce::XmlElement*> taken; // highest row first
    // Going from the highest row down keeps the lower row numbers valid while elements are
    // removed.
    for (int r = rows.size(); --r >= 0;)
    {
        const int row = rows[r];
        auto* program = row >= 0 ? userBank->getChildElement (row) : nullptr;
        if (program == nullptr)
            continue;
        // With false the element is detached but not deleted; taken holds it until it is inserted
        // again.
        userBank->removeChildElement (program, false);
        taken.push_back (program);
        // Each row removed from before the insert point shifts that point down by one. The
        // comparison uses the original index, as the row numbers are the original ones too.
        if (row < originalInsert)
            --insert;
    }

    // An insert index past the end of the bank places the rows at its end.
    insert = std::min (insert, userBank->getNumChildElements());
    // Each element goes in at the same index and pushes the earlier ones back. As the highest row
    // comes first, the rows end up in their old order.
    for (auto* program : taken)
        userBank->insertChildElement (program, insert);

    callListeners ([] (Listener& l) { l.programOrderChanged(); });
    saveUserBank();

    juce::SparseSet<int> result;
    // The end of the range is exclusive: two rows placed at 2 give 2 to 4. If nothing was taken,
    // the range is empty.
    result.addRange ({insert, insert + (int)taken.size()});
    return result;
}

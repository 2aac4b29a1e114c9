// What the settings pages need of the processor beyond its other areas: taking a bank loaded from
// a presets file. Message thread only.
#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"

bool ZelAudioProcessor::replaceUserBank (const juce::XmlElement& bank)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!bank.hasTagName ("Programs"))
        return false;

    auto replacement = std::make_unique<juce::XmlElement> ("Programs");
    for (auto* child : bank.getChildIterator())
    {
        // A file from another version may carry elements of its own: only programs are taken.
        if (child->isTextElement() || !isProgramElement (*child))
            continue;
        auto program = std::make_unique<juce::XmlElement> (*child);
        const juce::String before = computePatchMd5 (*program);
        migrateProgramXml (*program, effectUnits);
        if (computePatchMd5 (*program) != before || before.isEmpty())
            updatePatchMd5 (*program);
        replacement->addChildElement (program.release());
    }
    if (replacement->getNumChildElements() == 0)
        return false;

    userBank = std::move (replacement);
    return true;
}

/*
 * Builds bank files for the bank tests and takes them apart again, byte by byte or as XML.
 * Programs come as copies from the built-in factory bank, can be changed through pointers into
 * their elements, are gathered under a root and turned into text with a closing zero byte, and
 * then go to the path where the processor looks for its bank. Lookups give null when something is
 * absent, so callers check before use. Setting a file's time back lets a later write be noticed.
 */
#include "BankTestUtil.h"

#include "processor/PatchDigest.h"
#include "resources/ZelResources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace banktest
{
juce::File bankFile()
{
    return zeltest::configHome().getChildFile ("ZEL").getChildFile ("Default.zelpresets");
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file); // (replaceWithData deletes the file for zero bytes)
    // An ASSERT leaves only this function, not the calling test, which goes on without the file.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (out.write (bytes.data(), bytes.size()));
}

std::unique_ptr<juce::XmlElement> factoryBank()
{
    const auto* resource = zelres::find ("FactoryPresets.xml");
    if (resource == nullptr)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (resource->data, resource->size));
}

std::unique_ptr<juce::XmlElement> factoryProgram (int index)
{
    auto bank = factoryBank();
    if (bank == nullptr || bank->getChildElement (index) == nullptr)
        return nullptr;
    // A copy, because the bank that owns the element is destroyed on return.
    return std::make_unique<juce::XmlElement> (*bank->getChildElement (index));
}

std::string bankFileBytes (const juce::XmlElement& bank)
{
    const juce::String text = programElementToText (bank);
    // The byte count leaves out the string's own terminator, so the one added here is the only
    // zero at the end.
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8()) + std::string (1, '\0');
}

std::unique_ptr<juce::XmlElement> makeBank (std::initializer_list<const juce::XmlElement*> programs,
                                            const char* tag)
{
    auto bank = std::make_unique<juce::XmlElement> (tag);
    // The bank owns its children; copying leaves the caller's programs untouched.
    for (const auto* program : programs)
        bank->addChildElement (new juce::XmlElement (*program));
    return bank;
}

// The pointer leads into the given program and is valid only while that element exists.
juce::XmlElement* synthParameters (juce::XmlElement& program)
{
    auto* current = program.getChildByName ("CurrentProgram");
    auto* zel = current != nullptr ? current->getChildByName ("ZELProgram") : nullptr;
    return zel != nullptr ? zel->getChildByName ("Parameters") : nullptr;
}

juce::XmlElement* fxElement (juce::XmlElement& program, int slot)
{
    auto* current = program.getChildByName ("CurrentProgram");
    auto* fx = current != nullptr ? current->getChildByName ("FXProgram") : nullptr;
    return fx != nullptr ? fx->getChildByName ("Fx" + juce::String (slot)) : nullptr;
}

void ageFile (const juce::File& file, int seconds)
{
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (seconds)));
}
} // namespace banktest

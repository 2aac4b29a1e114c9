#pragma once
// Helpers of the bank tests: the bank file of the test home, its bytes, and program elements made
// from the embedded factory bank.
#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace banktest
{
/** $XDG_CONFIG_HOME/ZEL/Default.zelpresets of this test process. */
juce::File bankFile();

std::string readBytes (const juce::File& file);
void writeBytes (const juce::File& file, const std::string& bytes);

/** The embedded factory bank, parsed. */
std::unique_ptr<juce::XmlElement> factoryBank();

/** A copy of factory program index. */
std::unique_ptr<juce::XmlElement> factoryProgram (int index);

/** The processor's text form of bank plus one zero byte, as the bank file holds it. */
std::string bankFileBytes (const juce::XmlElement& bank);

/** A bank element (root tag) holding copies of the given programs. */
std::unique_ptr<juce::XmlElement> makeBank (std::initializer_list<const juce::XmlElement*> programs,
                                            const char* tag = "Programs");

/** The Parameters element of the program's ZELProgram, the Fx element of slot. */
juce::XmlElement* synthParameters (juce::XmlElement& program);
juce::XmlElement* fxElement (juce::XmlElement& program, int slot);

/** Sets the file's modification time n seconds into the past (so a later write is newer). */
void ageFile (const juce::File& file, int seconds = 10);
} // namespace banktest

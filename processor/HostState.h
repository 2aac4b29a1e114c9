#pragma once
// The host state block and its eighteen setting elements, apart from the processor so that the
// reader can be fuzzed and tested without the plug-in framework.
//
// Block layout (little-endian): "VC2!", uint32 length L of the text, L bytes of single-line UTF-8
// XML, one zero byte: the framework's copyXmlToBinary format. The XML root is the program element
// with the setting elements appended after its own children.
//
// Message thread; no shared state.
#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace hoststate
{
constexpr int numFxUnits = 5;

/** Largest editor size a state may ask for: four times the desktop view's base size. */
constexpr int maxEditorWidth = 4 * 1752;
constexpr int maxEditorHeight = 4 * 960;

/** Everything the processor writes besides the program. */
struct Settings
{
    int programIndex = 0;
    double tuningHz = 440.0;
    bool midiProgramChangeFilter = true;
    bool mobileEditor = false;
    int mobileEditorSize = 1;
    int desktopEditorSize = 5;
    int editorWidth = -1, editorHeight = -1;
    int knobMode = 1;
    bool backgroundAudio = false;
    int breathCC = 2, vibratoCC = 1, glideCC = 5;
    std::array<bool, numFxUnits> fxBypass{};
};

/** The settings found in a state, each already clamped as the reader's rules say; a setting that
    is missing, empty or unusable is left out. */
struct RestoredSettings
{
    std::optional<int> programIndex, knobMode, breathCC, vibratoCC, glideCC;
    std::optional<bool> backgroundAudio;
    std::optional<double> tuningHz; // finite only
    std::optional<bool> midiProgramChangeFilter, mobileEditor;
    std::optional<int> mobileEditorSize, desktopEditorSize, editorWidth, editorHeight;
    std::array<std::optional<bool>, numFxUnits> fxBypass;
};

/** The tags of the bypass override elements, in unit order. */
extern const char* const fxBypassTags[numFxUnits];

/** Appends the eighteen setting elements to root in their write order. */
void appendSettingElements (juce::XmlElement& root, const Settings& settings);

/** Reads the setting elements of root (the first child of each tag). */
RestoredSettings readSettingElements (const juce::XmlElement& root);

/** Replaces dest with root in the block layout. */
void writeBlock (const juce::XmlElement& root, juce::MemoryBlock& dest);

/** The XML of a block, or null when the block is shorter than its header, has another magic, a
    length of 0 or one that does not fit the data with its zero byte, text that is not UTF-8 or
    holds a zero byte, text that parseOutsideXml refuses (platform/SafeXml.h), or text that does
    not parse. */
std::unique_ptr<juce::XmlElement> readBlock (const void* data, int sizeInBytes);

/** A decimal integer prefix: leading white space and a sign allowed, reading stops at the first
    other character; no digits reads 0; out-of-range values saturate. */
int parseIntegerPrefix (const juce::String& text);

/** The value in general notation with six significant digits, as "%g" in the "C" locale. */
juce::String formatGeneral (double value);
} // namespace hoststate

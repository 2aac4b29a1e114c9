// The safe reader's bounds on elements and attributes, the settings files behind it, and the
// engine's program reader, which refuses what its parser would take quadratic time over.
#include "engine/ZelCore.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFile.h"

#include "support/BoundedRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Feeds the outside XML reader, the settings loader and the engine's program reader with input
// that sits on, just past or far past their bounds. Most refusals are set beside a nearly equal
// input that passes, so the bound itself must be what decides. Loads that might never return run
// in child processes, and the engine gets its own printed state back with extra markup spliced in.
juce::String elementWithAttributes (int count, const juce::String& content = {})
{
    std::string text = "<a";
    // XML allows a name only once per element, so each attribute gets its own: a count of 2 gives
    // x0 and x1. Repeated names would be refused for that reason and hide the bound.
    for (int i = 0; i < count; ++i)
        text += " x" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return juce::String (text) + ">" + content + "</a>";
}
} // namespace

TEST (OutsideXmlBounds, ElementsAndAttributesAreBounded)
{
    // Attributes: up to the bound on one element, on every element.
    EXPECT_NE (parseOutsideXml (elementWithAttributes (maxOutsideXmlAttributes)), nullptr);
    EXPECT_EQ (parseOutsideXml (elementWithAttributes (maxOutsideXmlAttributes + 1)), nullptr);
    EXPECT_EQ (parseOutsideXml (elementWithAttributes (85000)), nullptr);
    EXPECT_EQ (
        parseOutsideXml (elementWithAttributes (1, elementWithAttributes (maxOutsideXmlAttributes + 1))),
        nullptr);
    // substring (3) cuts the opening characters that the literal puts back, so this is the same
    // element again, now followed by a processing instruction.
    EXPECT_EQ (parseOutsideXml ("<a " + elementWithAttributes (maxOutsideXmlAttributes + 1).substring (3) +
                                "<?ignored?>"),
               nullptr);

    // Elements over all levels, CDATA sections counted with them; tiny bounds show the count.
    const OutsideXmlLimits three{1024, 3, 4};
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // The root counts too: a, b and c make three and pass, while a, a CDATA section, b and a
    // second section make four and fail.
    const Case cases[] = {
        {"<a><b/><c/></a>", true},
        {"<a><b><c/></b></a>", true},
        {"<a><b/><c/><d/></a>", false},
        {"<a><b><c><d/></c></b></a>", false},
        {"<a><![CDATA[x]]><b/></a>", true},
        {"<a><![CDATA[x]]><b/><![CDATA[y]]></a>", false},
        {"<a><!-- <b/><c/><d/> --></a>", true}, // a comment holds no elements
        {"<a p='1' q='2' r='3' s='4'/>", true},
        {"<a p='1' q='2' r='3' s='4' t='5'/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isParseableXmlText (c.text, three), c.accepted) << c.text;
}

TEST (OutsideXmlBounds, AFileOverItsBoundIsRefusedWithTheReason)
{
    const auto folder = zeltest::freshFolder ("oversized");
    const auto file = folder.getChildFile ("big.zelprog");
    {
        // Valid XML, one byte over the program file bound: refused, not cut short and parsed.
        juce::FileOutputStream out (file);
        out << "<ZELState><CurrentProgram><ZELProgram><Comment>";
        const juce::String pad (std::string (64 * 1024, 'c'));
        // The loop stops at the first position at or past maxBytes, so the closing tags written
        // next put the file over the bound.
        while (out.getPosition() < (juce::int64)programXmlLimits.maxBytes)
            out << pad;
        out << "</Comment></ZELProgram></CurrentProgram></ZELState>";
    }
    juce::String problem;
    EXPECT_EQ (parseOutsideXmlFile (file, programXmlLimits, &problem), nullptr);
    EXPECT_TRUE (problem.contains ("larger than 4 MB")) << problem;
    // The same file parses under the bank bound, which shows that its size alone caused the
    // refusal above.
    EXPECT_NE (parseOutsideXmlFile (file, bankXmlLimits, &problem), nullptr);

    file.replaceWithText ("<a><b></a");
    EXPECT_EQ (parseOutsideXmlFile (file, programXmlLimits, &problem), nullptr);
    EXPECT_EQ (problem, "it is not XML that can be read");
}

TEST (OutsideXmlBounds, SettingsFilesThatWouldHangTheFrameworkParserAreUnreadable)
{
    const auto folder = zeltest::freshFolder ("settings");
    const auto fifo = folder.getChildFile ("fifo.settings");
    // Opening a FIFO for reading normally blocks until a writer opens it, and no writer ever comes
    // here.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto instruction = folder.getChildFile ("instruction.settings");
    // A processing instruction followed by text inside an element: the framework's parser spins
    // on it for ever.
    instruction.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x?>text</PROPERTIES>");
    const auto good = folder.getChildFile ("good.settings");
    good.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>");

    struct Case
    {
        juce::File file;
        platform::SettingsFile::LoadResult expected;
    };
    using Result = platform::SettingsFile::LoadResult;
    for (const auto& c : {Case{fifo, Result::unreadable}, Case{instruction, Result::unreadable},
                          Case{good, Result::loaded}, Case{folder.getChildFile ("missing"), Result::missing}})
        zeltest::expectChildPasses (
            [&]
            {
                platform::SettingsFile settings (c.file, {-1, false});
                // The value must read as "1" exactly when the file should load, so an unreadable
                // or missing file may not yield it.
                const bool valuesAsExpected =
                    (c.expected == Result::loaded) == (settings.getValue ("a") == "1");
                return settings.getLoadResult() == c.expected && valuesAsExpected ? 0 : 1;
            },
            20000, c.file.getFileName().toRawUTF8());
}

TEST (EngineProgramXml, AnElementWithTooManyAttributesIsRefused)
{
    zeltest::StdoutCapture quiet; // the reader's messages
    ZelCore engine;
    engine.resetAll();
    char* text = nullptr;
    engine.getStateXml (&text);
    const std::string printed (text);
    // The caller owns the text that getStateXml allocates and must free it with delete[], so it is
    // copied into a string first.
    delete[] text;

    const auto withRootAttributes = [&] (int count)
    {
        std::string attributes;
        for (int i = 0; i < count; ++i)
            attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        std::string xml = printed;
        const auto root = xml.find ("<ZELState");
        // The tag's opening "<ZELState" is 9 characters long, so the attributes land right after
        // the name, each bringing its own leading space.
        xml.insert (root + 9, attributes);
        return xml;
    };
    EXPECT_TRUE (engine.setStateXml (withRootAttributes (64).c_str()));
    EXPECT_FALSE (engine.setStateXml (withRootAttributes (65).c_str()));
    EXPECT_FALSE (engine.setStateXml (withRootAttributes (85000).c_str()));
    // Markup that holds '=' without being attributes does not count.
    std::string commented = printed;
    // The lone quote matters as well as the 1000 equals signs: a scan that tracked quotes inside
    // comments would take the markup after it for quoted text.
    commented.insert (commented.find ("<ZELState"), "<!-- " + std::string (1000, '=') + " \" -->");
    EXPECT_TRUE (engine.setStateXml (commented.c_str()));
}

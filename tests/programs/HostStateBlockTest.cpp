// The host state block and its setting elements, apart from the processor: bytes of the block,
// malformed blocks, the reading rules and clamps of every setting.
#include "platform/SafeXml.h"
#include "processor/HostState.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// A small state whose texts are awkward to write: a letter outside ASCII, an ampersand and a line
// break. Settings at their defaults follow the program.
std::unique_ptr<juce::XmlElement> sampleRoot()
{
    auto root = juce::parseXML (juce::String::fromUTF8 (
        "<ZELState><CurrentProgram><ZELProgram><Name>Ä &amp; B</Name><Comment>line 1\nline 2</Comment>"
        "</ZELProgram></CurrentProgram></ZELState>"));
    hoststate::appendSettingElements (*root, {});
    return root;
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return {data, data + block.getSize()};
}

// Bytes 4 to 7 hold the text length, lowest byte first: 11, 0, 0, 0 reads as 11.
uint32_t lengthField (const std::vector<uint8_t>& b)
{
    return (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 | (uint32_t)b[7] << 24;
}

/** A block around an arbitrary text, with the length field given. */
std::vector<uint8_t> blockAround (const std::string& text, uint32_t length)
{
    // Builds the bytes by hand and not with writeBlock, so the length may disagree with the text.
    // "<ZELState/>" with its true length gives 8 header bytes, 11 of text and a zero, 20 in all.
    std::string bytes = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        bytes += (char)(uint8_t)(length >> shift);
    bytes += text;
    bytes += '\0';
    return {bytes.begin(), bytes.end()};
}

// Uses the true length, for cases where the text itself is what is wrong.
std::vector<uint8_t> blockAround (const std::string& text)
{
    return blockAround (text, (uint32_t)text.size());
}

// A root with a single setting. Null text leaves the element without any text node.
std::unique_ptr<juce::XmlElement> rootWith (const char* tag, const char* text)
{
    auto root = std::make_unique<juce::XmlElement> ("ZELState");
    auto* element = root->createNewChildElement (tag);
    if (text != nullptr)
        element->addTextElement (text);
    return root;
}
} // namespace

// Checks the block byte by byte: magic, length, text and closing zero, then reads it back.
TEST (HostStateBlock, ByteLayout)
{
    auto root = sampleRoot();
    juce::MemoryBlock block;
    // Writing must replace what the block held; leftover bytes would break the magic and the
    // length check.
    block.append ("stale content", 13);
    hoststate::writeBlock (*root, block);
    const auto b = bytesOf (block);

    ASSERT_GE (b.size(), 9u);
    EXPECT_EQ (std::string (b.begin(), b.begin() + 4), "VC2!");
    // Eight header bytes and the closing zero are not counted in the length field.
    EXPECT_EQ (lengthField (b), b.size() - 9);
    EXPECT_EQ (b.back(), 0);
    const std::string text (b.begin() + 8, b.end() - 1);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // One line: the only line break is the one inside the comment's text, which the framework's
    // writer keeps as it is; characters outside ASCII and markup are written as references.
    EXPECT_EQ (text.find_first_of ("\r\n"), text.find ("line 1") + 6);
    // Searches from just behind the line break found above, so a second one anywhere later fails.
    EXPECT_EQ (text.find_first_of ("\r\n", text.find ("line 1") + 7), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_NE (text.find ("<Name>&#196; &amp; B</Name>"), std::string::npos);

    auto back = hoststate::readBlock (block.getData(), (int)block.getSize());
    ASSERT_NE (back, nullptr);
    // With false, the order of attributes counts in the comparison as well.
    EXPECT_TRUE (back->isEquivalentTo (root.get(), false));
}

// Writes a full set of settings, checks tags, order and number format, then reads the same
// elements back. The values differ between the numeric fields, so two that were swapped would
// show.
TEST (HostStateBlock, SettingElementsInWriteOrder)
{
    hoststate::Settings s;
    s.programIndex = 7;
    s.tuningHz = 441.5;
    s.midiProgramChangeFilter = false;
    s.mobileEditor = true;
    s.mobileEditorSize = 2;
    s.desktopEditorSize = 3;
    s.editorWidth = 1200;
    s.editorHeight = 700;
    s.knobMode = 0;
    s.backgroundAudio = true;
    s.breathCC = 11;
    s.vibratoCC = 12;
    s.glideCC = 13;
    // Alternates between units, so a shift by one changes every flag.
    s.fxBypass = {true, false, true, false, true};
    juce::XmlElement root ("ZELState");
    hoststate::appendSettingElements (root, s);

    juce::StringArray written;
    for (auto* e : root.getChildIterator())
        written.add (e->getTagName() + "=" + e->getAllSubText());
    // Flags are written as 1 or 0, and the effect bypasses come last in unit order.
    EXPECT_EQ (
        written.joinIntoString (" "),
        "ProgramIndex=7 Tuning=441.5 MidiProgramChangeFilter=0 MobileEditor=1 MobileEditorSize=2 "
        "DesktopEditorSize=3 EditorWidth=1200 EditorHeight=700 KnobMode=0 BackgroundAudio=1 BreathCC=11 "
        "VibratoCC=12 GlideCC=13 FxBypassPhaser=1 FxBypassChorus=0 FxBypassDelay1=1 FxBypassDelay2=0 "
        "FxBypassReverb=1");

    const auto r = hoststate::readSettingElements (root);
    EXPECT_EQ (r.programIndex, 7);
    EXPECT_EQ (r.tuningHz, 441.5);
    EXPECT_EQ (r.midiProgramChangeFilter, false);
    EXPECT_EQ (r.mobileEditor, true);
    EXPECT_EQ (r.mobileEditorSize, 2);
    EXPECT_EQ (r.desktopEditorSize, 3);
    EXPECT_EQ (r.editorWidth, 1200);
    EXPECT_EQ (r.editorHeight, 700);
    EXPECT_EQ (r.knobMode, 0);
    EXPECT_EQ (r.backgroundAudio, true);
    EXPECT_EQ (r.breathCC, 11);
    EXPECT_EQ (r.vibratoCC, 12);
    EXPECT_EQ (r.glideCC, 13);
    for (int u = 0; u < hoststate::numFxUnits; ++u)
        EXPECT_EQ (r.fxBypass[(size_t)u], u % 2 == 0) << u;
}

// Damages a block in one way at a time; each must be refused with null and no partial result.
TEST (HostStateBlock, MalformedBlocksGiveNothing)
{
    juce::MemoryBlock good;
    hoststate::writeBlock (*sampleRoot(), good);
    auto goodBytes = bytesOf (good);
    const std::string xml = "<ZELState/>";

    auto truncated = goodBytes;
    // Removes just the zero byte, so the length field is right but nothing ends the text.
    truncated.resize (truncated.size() - 1);
    auto halfGone = goodBytes;
    halfGone.resize (halfGone.size() / 2);
    auto wrongMagic = goodBytes;
    wrongMagic[3] = '?';
    auto notTerminated = goodBytes;
    // Here the size stays correct and only the closing byte is wrong.
    notTerminated.back() = ' ';

    // With "length past the data", the 11 characters are declared as 12, so the zero byte counts
    // as text and none is left to end it. The text with an inner zero passes its size of 9
    // explicitly, since a plain literal would stop at the zero.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"header only", {'V', 'C', '2', '!', 0, 0, 0, 0}},
        {"wrong magic", wrongMagic},
        {"last byte cut", truncated},
        {"half the block", halfGone},
        {"no zero byte after the text", notTerminated},
        {"length 0", blockAround (xml, 0)},
        {"length past the data", blockAround (xml, (uint32_t)xml.size() + 1)},
        {"length 2^32 - 1", blockAround (xml, 0xffffffffu)},
        {"text that is not XML", blockAround ("not xml at all")},
        {"unclosed element", blockAround ("<ZELState>")},
        {"invalid UTF-8", blockAround ("<A>\xff\xfe</A>")},
        {"lead byte without its continuation", blockAround ("<ZELState><A>\xf3onance</A></ZELState>")},
        {"sequence cut by the end", blockAround ("<ZELState/>\xe2\x82")},
        {"zero byte inside the text", blockAround (std::string ("<A/>\0<B/>", 9))},
        {"document type", blockAround ("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>")},
        {"processing instruction after text", blockAround ("<ZELState>a<?x?>b</ZELState>")},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ (hoststate::readBlock (bytes.data(), (int)bytes.size()), nullptr) << what;

    // A null pointer with a positive size and a valid pointer with a negative size are both
    // refused.
    EXPECT_EQ (hoststate::readBlock (nullptr, 100), nullptr);
    EXPECT_EQ (hoststate::readBlock (goodBytes.data(), -1), nullptr);
    // The undamaged block is accepted, which shows that the refusals above come from the damage.
    EXPECT_NE (hoststate::readBlock (goodBytes.data(), (int)goodBytes.size()), nullptr);

    // Bytes after the zero byte do not matter.
    goodBytes.insert (goodBytes.end(), {1, 2, 3});
    EXPECT_NE (hoststate::readBlock (goodBytes.data(), (int)goodBytes.size()), nullptr);
}

// Reads one setting at a time from a root that holds nothing else, and tests the field it should
// fill.
TEST (HostStateBlock, ClampsAndReadingRules)
{
    using R = hoststate::RestoredSettings;
    struct Case
    {
        const char* tag;
        const char* text; // null: an element without text
        std::function<bool (const R&)> expect;
    };
    // Editor sizes are held to 1..2 and 1..5, and a knob mode other than 1 becomes 0. Whole
    // numbers are read past leading white space and a sign up to the first character that is no
    // digit: "1300px" gives 1300 and " 5.9" gives 5. Numbers too large for an int stop at its
    // limits.
    const Case cases[] = {
        {"MobileEditorSize", "7", [] (const R& r) { return r.mobileEditorSize == 2; }},
        {"MobileEditorSize", "0", [] (const R& r) { return r.mobileEditorSize == 1; }},
        {"DesktopEditorSize", "0", [] (const R& r) { return r.desktopEditorSize == 1; }},
        {"DesktopEditorSize", "9", [] (const R& r) { return r.desktopEditorSize == 5; }},
        {"KnobMode", "3", [] (const R& r) { return r.knobMode == 0; }},
        {"KnobMode", "1", [] (const R& r) { return r.knobMode == 1; }},
        {"KnobMode", "-1", [] (const R& r) { return r.knobMode == 0; }},
        {"EditorWidth", "100000", [] (const R& r) { return r.editorWidth == hoststate::maxEditorWidth; }},
        {"EditorHeight", "2147483647",
         [] (const R& r) { return r.editorHeight == hoststate::maxEditorHeight; }},
        {"EditorWidth", "-50", [] (const R& r) { return r.editorWidth == -1; }},
        {"EditorWidth", "0", [] (const R& r) { return r.editorWidth == 0; }},
        {"EditorWidth", "1300px", [] (const R& r) { return r.editorWidth == 1300; }},
        {"BreathCC", "200", [] (const R& r) { return r.breathCC == 200; }}, // no range check
        {"GlideCC", " -3", [] (const R& r) { return r.glideCC == -3; }},
        {"MobileEditor", "2", [] (const R& r) { return r.mobileEditor == true; }},
        {"MobileEditor", "no", [] (const R& r) { return r.mobileEditor == false; }}, // no digits reads 0
        {"FxBypassDelay2", "1", [] (const R& r) { return r.fxBypass[3] == true && !r.fxBypass[2]; }},
        {"ProgramIndex", "+12", [] (const R& r) { return r.programIndex == 12; }},
        {"ProgramIndex", "99999999999999999999", [] (const R& r) { return r.programIndex == INT_MAX; }},
        {"ProgramIndex", "-99999999999999999999", [] (const R& r) { return r.programIndex == INT_MIN; }},
        {"ProgramIndex", "\t\n 5.9", [] (const R& r) { return r.programIndex == 5; }},
        {"Tuning", "441.25", [] (const R& r) { return r.tuningHz == 441.25; }},
        {"Tuning", " +4.4e2Hz", [] (const R& r) { return r.tuningHz == 440.0; }},
        {"Tuning", "abc", [] (const R& r) { return r.tuningHz == 0.0; }}, // the engine clamps it to 435
        {"Tuning", "nan", [] (const R& r) { return !r.tuningHz; }},
        {"Tuning", "-inf", [] (const R& r) { return !r.tuningHz; }},
        {"Tuning", "1e999", [] (const R& r) { return !r.tuningHz; }},
        {"KnobMode", nullptr, [] (const R& r) { return !r.knobMode; }},
        {"Other", "1", [] (const R& r) { return !r.knobMode && !r.programIndex && !r.tuningHz; }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE (c.expect (hoststate::readSettingElements (*rootWith (c.tag, c.text))))
            << c.tag << " = " << (c.text != nullptr ? c.text : "(none)");

    // The first element of a tag counts.
    auto root = rootWith ("KnobMode", "1");
    // A second KnobMode with the opposite value, so a reader that lets the last one win is caught.
    root->createNewChildElement ("KnobMode")->addTextElement ("0");
    EXPECT_EQ (hoststate::readSettingElements (*root).knobMode, 1);
}

// Six significant digits without trailing zeros: 445.123456 becomes 445.123, 123456789 becomes
// 1.23457e+08 and 1e-5 becomes 1e-05.
TEST (HostStateBlock, GeneralNotationMatchesPrintf)
{
    for (const double value : {440.0, 441.5, 435.0, 0.3, 0.04, 20000.0, 1e-5, 123456789.0, 445.123456})
    {
        char expected[64];
        std::snprintf (expected, sizeof (expected), "%g", value); // the test process runs in the "C" locale
        EXPECT_EQ (hoststate::formatGeneral (value), expected) << value;
    }
}

// Covers the checks made before text from outside reaches the XML parser: which markup is let
// through and which bytes are valid UTF-8.
TEST (HostStateBlock, OutsideXmlGuard)
{
    // An XML declaration is accepted at the start, but it must be closed. Processing instructions
    // inside or after the root are refused, and so is a document type, even in lower case.
    const std::pair<const char*, bool> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZELState><A>1</A></ZELState>", true},
        {"  <ZELState/>", true},
        {"<ZELState>a<?x?>b</ZELState>", false}, // the framework's parser never returns from this one
        {"<?xml version=\"1.0\"?><A/><?pi?>", false},
        {"<?xml version=\"1.0\"", false},
        {"<!doctype a><a/>", false},
    };
    for (const auto& [text, parseable] : cases)
        EXPECT_EQ (isParseableXmlText (text), parseable) << text;
    EXPECT_NE (parseOutsideXml ("<A><B>x</B></A>"), nullptr);

    // The second entry holds valid sequences of two, three and four bytes. In "\xf3onance" a
    // four-byte lead is followed by a plain letter, "\xe2\x82" lacks its third byte and "\x80" is
    // a continuation without a lead.
    const std::pair<std::string, bool> utf8[] = {
        {"plain", true},
        {"\xc3\x84 \xe2\x82\xac \xf0\x9f\x8e\xb7", true},
        {"\xf3onance", false},
        {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xe2\x82", false},
        {"\x80", false},
    };
    for (const auto& [bytes, valid] : utf8)
        EXPECT_EQ (isValidUtf8 (bytes.data(), bytes.size()), valid) << bytes;
    // Text that the markup check refuses must come back as null, without a parse being tried.
    EXPECT_EQ (parseOutsideXml ("<A>a<?x?>b</A>"), nullptr);
}

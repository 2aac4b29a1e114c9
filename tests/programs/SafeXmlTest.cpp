// The guard in front of the framework's XML parser for text from outside: what it lets through
// parses as the framework's writer meant it, and what would hang, overflow the stack, take
// quadratic time or smuggle a non-character into a program is refused before the parser runs.
#include "platform/SafeXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::string repeat (const std::string& piece, int count)
{
    std::string s;
    s.reserve (piece.size() * (size_t)count);
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

juce::String fromBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}

/** count elements nested inside each other. */
std::string nested (int count)
{
    return repeat ("<a>", count) + repeat ("</a>", count);
}
} // namespace

TEST (OutsideXml, WhatTheFrameworkWritesReadsBackTheSame)
{
    // Escaped text and attributes, control characters, text beside elements, characters outside
    // the BMP, and nesting at the limit.
    juce::XmlElement root ("Programs");
    auto* program = root.createNewChildElement ("ZELState");
    program->setAttribute ("note", "a \"quoted\" <value> & 'more'\r\nline");
    program->createNewChildElement ("Name")->addTextElement (
        juce::String::fromUTF8 ("Caf\xc3\xa9 & <Bar> \xf0\x9f\x8e\xb7 \x01\x1f tab\there"));
    program->addTextElement ("stray text");
    program->createNewChildElement ("Empty");
    juce::XmlElement* inner = root.createNewChildElement ("Deep");
    for (int level = 2; level < maxOutsideXmlDepth; ++level)
        inner = inner->createNewChildElement ("Deep");
    inner->addTextElement ("bottom");

    for (const auto& format : {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine()})
    {
        const juce::String text = root.toString (format);
        const auto parsed = parseOutsideXml (text);
        ASSERT_NE (parsed, nullptr) << text.substring (0, 300);
        EXPECT_TRUE (parsed->isEquivalentTo (&root, false));
    }
}

TEST (OutsideXml, RefusesTheConstructsTheParserCannotBeTrustedWith)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        // Nesting, counted as the parser recurses.
        {"nesting at the limit", nested (maxOutsideXmlDepth), true},
        {"one level deeper", nested (maxOutsideXmlDepth + 1), false},
        {"many empty siblings", "<a>" + repeat ("<b/>", 10000) + "</a>", true},
        {"'/>' in text does not close an element", "<r>" + repeat ("<a>/>", 300) + "</r>", false},
        {"a close tag inside a comment does not count", "<r>" + repeat ("<a><!-- </a> -->", 300) + "</r>",
         false},
        {"a close tag inside CDATA does not count", "<r>" + repeat ("<a><![CDATA[</a>]]>", 300) + "</r>",
         false},
        {"a close tag inside an attribute does not count", "<r>" + repeat ("<a x='</a>'>", 300) + "</r>",
         false},
        {"markup inside a comment or CDATA is text", "<a><!-- <b><b> --><![CDATA[<b><b>]]></a>", true},
        // References: the parser searches the rest of the text for the ';' of anything unknown.
        {"named and character references", "<a b='&quot;&#65;'>&amp;&AMP;&lt;&gt;&apos;&#x1F3B7;&#10;</a>",
         true},
        {"a bare ampersand", "<a>Rock & Roll</a>", false},
        {"an unknown entity", "<a>&nbsp;</a>", false},
        {"a reference without ';'", "<a>&#65 </a>", false},
        {"a reference without digits", "<a>&#x;</a>", false},
        {"a reference to U+0000", "<a>&#0;</a>", false},
        {"a reference to a surrogate", "<a>&#xD800;</a>", false},
        {"a reference above U+10FFFF", "<a>&#1114112;</a>", false},
        {"an unknown entity in an attribute", "<a b='&x;'/>", false},
        // Processing instructions and document types.
        {"a processing instruction before text in an element", "<a>x<?pi?>y</a>", false},
        {"a declaration inside the document", "<?xml version=\"1.0\"?><a><?xml version=\"1.0\"?>r</a>",
         false},
        {"a document type", "<!DOCTYPE a [<!ENTITY e \"e\">]><a>&e;</a>", false},
        // Tags read exactly as the parser reads them.
        {"attributes in both quotes", "<a b='1' c=\"2\"d='3'/>", true},
        {"a gap after '<'", "< a/>", false},
        {"an unquoted value", "<a b=c/>", false},
        {"an attribute without a value", "<a b/>", false},
        {"a comment inside a tag", "<a <!-- x --> />", false},
        {"a name the parser reads differently", "<a\xc3\xa9 x='<b>'>", false},
        // Unterminated parts; nothing after the root element is read.
        {"an unterminated comment", "<a><!-- x</a>", false},
        {"an unterminated CDATA section", "<a><![CDATA[x</a>", false},
        {"an unterminated close tag", "<a><b></b></a", false},
        {"an element that never ends", "<a><b/>", false},
        {"text after the root element", "<a/> & <b", true},
        {"no root element", "  just words", false},
        // Bytes that are not UTF-8 in a string made from unchecked bytes.
        {"a broken UTF-8 sequence", "<a>\xf0\x9f</a>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String text = fromBytes (c.text);
        EXPECT_EQ (isParseableXmlText (text), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ (parseOutsideXml (text), nullptr);
        }
    }

    // What the references stand for reaches the element.
    const auto parsed = parseOutsideXml ("<a>&#65;&#x1F3B7;&AMP;</a>");
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getAllSubText(), juce::String::fromUTF8 ("A\xf0\x9f\x8e\xb7&"));
}

TEST (OutsideXml, InputThatWouldCrashOrStallTheParserIsRefused)
{
    // Each of these overflows the stack, or runs for minutes, inside the framework's parser.
    const std::string cases[] = {
        repeat ("<a>", 1000000),               // deep nesting
        repeat ("<a>/>", 300000),              // nesting hidden from a count of tags
        repeat ("<a>&</a>;", 300000),          // nesting hidden inside a reference
        "<a>" + std::string (2000000, '&'),    // quadratic search for ';'
        "<a><b>x</b>  <?pi?>\r\n\xef\xbf\xbd", // endless loop after a processing instruction
    };
    for (const auto& text : cases)
        EXPECT_EQ (parseOutsideXml (fromBytes (text)), nullptr) << text.substr (0, 40);
}

TEST (OutsideXml, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Case
    {
        std::string bytes, text;
    } cases[] = {
        {"plain", "plain"},
        {"Caf\xe9!", "Caf" + replacement + "!"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb7", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb7"},
        {"end\xf0\x9f", "end" + replacement + replacement},
        {"\xc0\xaf", replacement + replacement},                   // overlong
        {"\xed\xa0\x80", replacement + replacement + replacement}, // a surrogate
        {"\xf4\x90\x80\x80", repeat (replacement, 4)},             // above U+10FFFF
        {std::string ("kept\0dropped", 12), "kept"},
        {std::string ("\0", 1), ""},
    };
    for (const auto& c : cases)
    {
        const juce::String text = textBeforeZeroWithReplacements (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), c.text) << c.bytes;
        EXPECT_TRUE (isValidUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
    }
}

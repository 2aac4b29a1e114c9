// The engine's program element: printed form, round trip, the reading rules and the failures,
// which must leave the engine exactly as it was.
#include "engine/ZelCore.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace
{
// Drives the engine's XML state through getStateXml and setStateXml and compares printed text,
// parameter values and messages on standard output. The helpers build a document around a given
// program body, fetch the state as a string and capture what a read prints. Printing the state
// also serves as the comparison for the whole engine: a round trip must print the same text twice,
// and a failed read must leave the printed state unchanged. The last test covers how the text
// setters treat line breaks.
std::string stateXml (const ZelCore& engine)
{
    char* text = nullptr;
    const int size = engine.getStateXml (&text);
    // The returned size counts the terminating zero, which the string must not contain.
    std::string s (text, (size_t)size - 1);
    EXPECT_EQ (text[size - 1], 0);
    // The caller owns the buffer, and it has to be released as an array.
    delete[] text;
    return s;
}

// A program document with the given inner part of ZELProgram.
std::string document (const std::string& programBody)
{
    return "<ZELState><CurrentProgram><ZELProgram>" + programBody +
           "</ZELProgram></CurrentProgram></ZELState>";
}

// Each opened element is closed again, so the result is well formed and depth alone can be the
// reason to refuse it.
std::string nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// The four text elements a program needs to load without any message, so that a case can vary the
// parameters alone.
const std::string texts = "<Name>N</Name><Author>A</Author><Comment>C</Comment><PatchMD5>0123</PatchMD5>";

// Reads xml into the engine with standard output captured; returns what was printed.
std::string readCaptured (ZelCore& engine, const std::string& xml, bool& ok)
{
    zeltest::StdoutCapture capture;
    ok = engine.setStateXml (xml.c_str());
    // Buffered output has to reach the capture before it is finished, or the message would be
    // missing from the result.
    std::fflush (stdout);
    return capture.finish();
}

TEST (ProgramXml, PrintedFormIsTheLibraryDefault)
{
    ZelCore engine;
    engine.setName ("Init");
    const std::string xml = stateXml (engine);
    // Searching backwards from position 0 can only match at the start, so this is a test for a
    // prefix.
    EXPECT_EQ (
        xml.rfind ("<ZELState>\n    <CurrentProgram>\n        <ZELProgram>\n            <Name>Init</Name>\n",
                   0),
        0u)
        << xml.substr (0, 200);
    // An empty text is written as a pair of tags, not as a self-closing element.
    EXPECT_NE (xml.find ("\n            <Author></Author>\n"), std::string::npos);
    EXPECT_NE (xml.find ("\n                <Osc1Sync>Off</Osc1Sync>\n"), std::string::npos);
    EXPECT_NE (xml.find ("\n                <Osc1Tune>0.00</Osc1Tune>\n"), std::string::npos);
    EXPECT_NE (xml.find ("\n                <Filter1Type>LPF12</Filter1Type>\n"), std::string::npos);
    EXPECT_NE (xml.find ("\n                <Filter3Stage>22</Filter3Stage>\n"), std::string::npos);
    EXPECT_NE (xml.find ("\n                <Dummy199>0.00</Dummy199>\n"), std::string::npos);
    EXPECT_EQ (xml.find ("<?xml"), std::string::npos);
    EXPECT_EQ (xml.find ('\r'), std::string::npos);
    EXPECT_EQ (xml.back(), '\n');
}

TEST (ProgramXml, RandomProgramsRoundTrip)
{
    std::mt19937 random (99);
    // The reader is kept across the rounds, so a value left over from the previous program would
    // show up as a mismatch.
    ZelCore writer, reader;
    for (int round = 0; round < 20; ++round)
    {
        ProgramRecord record;
        for (int i = 0; i < 200; ++i)
        {
            const ParameterInfo& row = *getParameterInfo (i);
            // Choice and whole-number rows get fractions too, which the text form then drops; the
            // checks after reading allow for that.
            record.values[i] = std::uniform_real_distribution<float> (row.minValue, row.maxValue) (random);
        }
        // The characters that XML reserves must be escaped on writing and restored on reading.
        record.name = "Name " + std::to_string (round) + " <&>\"'";
        record.author = "Author";
        record.comment = "line one\nline two";
        record.patchMD5 = "d41d8cd98f00b204e9800998ecf8427e";
        writer.setProgramValues (record);
        const std::string xml = stateXml (writer);
        ASSERT_TRUE (reader.setStateXml (xml.c_str()));
        EXPECT_EQ (reader.getName(), record.name);
        EXPECT_EQ (reader.getComment(), record.comment);
        EXPECT_EQ (reader.getPatchMD5(), record.patchMD5);
        for (int i = 0; i < 200; ++i)
        {
            const ParameterInfo& row = *getParameterInfo (i);
            const float v = record.values[i];
            const float back = reader.getParameter (i);
            if (row.type == Continuous || row.type == Cents)
            {
                EXPECT_NEAR (back, v, 0.00501f) << row.id;
            }
            else if (row.type == Switch)
            {
                EXPECT_EQ (back, v >= 0.5f ? 1.0f : 0.0f) << row.id;
            }
            else
            {
                // Only the whole part survives the text: 2.9 in a filter type row is written as
                // "HPF12" and read back as 2.
                EXPECT_EQ (back, std::trunc (v)) << row.id;
            }
        }
        // Values already rounded by the first write must not move again, so saving a loaded
        // program changes nothing.
        EXPECT_EQ (stateXml (reader), xml) << "a second write prints the same text";
    }
}

TEST (ProgramXml, ReadingRules)
{
    ZelCore engine;
    bool ok = false;
    const std::string out = readCaptured (
        engine,
        document (texts + "<Parameters><Osc1Sync>ON</Osc1Sync><Filter1Type>hpf12</Filter1Type>"
                          "<Filter2Type>HPF 12</Filter2Type><osc1semi>5</osc1semi><Osc2Semi>3</Osc2Semi>"
                          "<Osc2Semi>-4</Osc2Semi><Osc3Semi><!-- note "
                          "-->7</Osc3Semi><Filter1Frequency>nan</Filter1Frequency>"
                          "<Osc1Tune>1e400</Osc1Tune><Osc2Tune>99</Osc2Tune><Unknown>1</Unknown><Amp1Level/>"
                          "<Lfo1Beat>1/4T</Lfo1Beat></Parameters>"
                          "<FXProgram><Fx0>1</Fx0></FXProgram>"),
        ok);
    ASSERT_TRUE (ok) << out;
    // Unknown elements, ids in the wrong case and the FXProgram part are skipped without a
    // message.
    EXPECT_EQ (out, "");
    EXPECT_EQ (engine.getParameter (0), 1.0f);   // "ON"
    EXPECT_EQ (engine.getParameter (36), 2.0f);  // "hpf12"
    EXPECT_EQ (engine.getParameter (41), 0.0f);  // "HPF 12" matches no entry
    EXPECT_EQ (engine.getParameter (1), 0.0f);   // wrong case of the id: ignored, default
    EXPECT_EQ (engine.getParameter (10), -4.0f); // the later duplicate wins
    EXPECT_EQ (engine.getParameter (19), 7.0f);  // the text after a comment counts
    EXPECT_EQ (engine.getParameter (37), 1.7f);  // not a number: the row default
    EXPECT_EQ (engine.getParameter (2), 0.0f);   // overflows a float: the row default
    EXPECT_EQ (engine.getParameter (11), 50.0f); // clamped by the apply
    EXPECT_EQ (engine.getParameter (52), 10.0f); // no text: the row default
    EXPECT_EQ (engine.getParameter (151), 0.0f); // absent (Analog): the row default
    // "1/4T" is entry 10 of the beat list, two after "1/4".
    EXPECT_EQ (engine.getParameter (138), 10.0f);
    EXPECT_EQ (engine.getName(), "N");
    EXPECT_EQ (engine.getPatchMD5(), "0123");
}

TEST (ProgramXml, MissingDigestLoadsWithAnEmptyDigest)
{
    ZelCore engine;
    // An old digest is set first, to show that a missing element clears it instead of leaving it
    // in place.
    engine.setPatchMD5 ("old");
    bool ok = false;
    const std::string out = readCaptured (engine, document ("<Name/><Author/><Comment/><Parameters/>"), ok);
    EXPECT_TRUE (ok);
    // A missing digest is reported but the load still succeeds, unlike a missing name, author,
    // comment or parameters element.
    EXPECT_EQ (out, "PatchMD5 element not found!\n");
    EXPECT_EQ (engine.getPatchMD5(), "");
    EXPECT_EQ (engine.getName(), "");
}

TEST (ProgramXml, FailuresReportAndLeaveTheEngineAsItWas)
{
    const std::string params = "<Parameters><Osc1Semi>5</Osc1Semi></Parameters>";
    struct Case
    {
        const char* what;
        std::string xml;
        std::string message; // exact output, or a prefix when it ends in '*'
    };
    // The truncated case cuts at 90 characters, just after the closing Comment tag, with three
    // elements still open. The wrong-case document replaces the 10 characters of the opening
    // ZELState tag, so its closing tag no longer matches and parsing fails before the root is
    // looked at. The bank root is well formed and fails only on the root's name. The
    // missing-element cases leave out one required element each.
    const Case cases[] = {
        {"empty", "", "Failed to parse XML: *"},
        {"malformed", "<ZELState><CurrentProgram>", "Failed to parse XML: *"},
        {"truncated", document (texts + params).substr (0, 90), "Failed to parse XML: *"},
        {"bank root", "<Programs>" + document (texts + params) + "</Programs>", "Root element not found!\n"},
        {"no current", "<ZELState><ZELProgram/></ZELState>", "CurrentProgram element not found!\n"},
        {"no program", "<ZELState><CurrentProgram/></ZELState>", "ZELProgram element not found!\n"},
        {"no name", document ("<Author/><Comment/>" + params), "Name element not found!\n"},
        {"no author", document ("<Name/><Comment/>" + params), "Author element not found!\n"},
        {"no comment", document ("<Name/><Author/>" + params), "Comment element not found!\n"},
        {"no parameters", document (texts), "Parameters element not found!\n"},
        {"wrong case", "<zelstate>" + document (texts + params).substr (10), "Failed to parse XML: *"},
        {"nested too deep", document (texts + "<Parameters>" + nested (5000) + "</Parameters>"),
         "Failed to parse XML: *"},
    };

    ZelCore engine;
    // Differs from the default of 1.7, so a failed read that reset the engine would be noticed.
    engine.setParameter (param::Filter1Frequency, 4.0f);
    engine.setName ("Kept");
    const std::string before = stateXml (engine);
    for (const Case& c : cases)
    {
        bool ok = true;
        const std::string out = readCaptured (engine, c.xml, ok);
        EXPECT_FALSE (ok) << c.what;
        if (c.message.back() == '*')
        {
            // Only the start is compared, because the rest of the message depends on the kind of
            // parse error.
            EXPECT_EQ (out.rfind (c.message.substr (0, c.message.size() - 1), 0), 0u)
                << c.what << ": " << out;
            EXPECT_EQ (out.back(), '\n') << c.what;
        }
        else
        {
            EXPECT_EQ (out, c.message) << c.what;
        }
        // The same engine goes through the whole list, so this check after each read names the
        // case that changed it.
        EXPECT_EQ (stateXml (engine), before) << c.what;
    }
    bool ok = true;
    {
        // Null needs its own capture, since the helper passes on a std::string, whose c_str() is
        // never null.
        zeltest::StdoutCapture capture;
        ok = engine.setStateXml (nullptr);
        std::fflush (stdout);
        EXPECT_EQ (capture.finish().rfind ("Failed to parse XML: ", 0), 0u);
    }
    EXPECT_FALSE (ok);
}

TEST (ProgramXml, HugeTextsAreKeptWhole)
{
    ZelCore engine;
    // 1,048,576 characters, enough to expose a fixed buffer or a length limit on the way in.
    const std::string big (1 << 20, 'x');
    bool ok = false;
    readCaptured (engine,
                  document ("<Name>" + big + "</Name><Author/><Comment>" + big +
                            "</Comment><PatchMD5/>"
                            "<Parameters><Osc1Semi>" +
                            big + "</Osc1Semi></Parameters>"),
                  ok);
    ASSERT_TRUE (ok);
    EXPECT_EQ (engine.getName().size(), big.size());
    // The long text holds no leading number, so it reads as 0 and does not fail the load.
    EXPECT_EQ (engine.getParameter (1), 0.0f);
}

TEST (ProgramText, NameAuthorComment)
{
    ZelCore engine;
    // A name is a single line: line breaks are removed and the pieces joined.
    engine.setName ("two\nlines\n");
    EXPECT_EQ (engine.getName(), "twolines");
    // The author is cut at the first line break instead, while the comment below keeps its breaks.
    engine.setAuthor ("first\nsecond");
    EXPECT_EQ (engine.getAuthor(), "first");
    engine.setAuthor ("whole");
    EXPECT_EQ (engine.getAuthor(), "whole");
    engine.setComment ("a\nb");
    EXPECT_EQ (engine.getComment(), "a\nb");
}
} // namespace

// The sound digest and the program element texts, on hand-made program elements. The expected
// digests were computed outside this code base (Python's hashlib over the concatenated texts
// written out in the comments) and are kept as literals.
#include "processor/PatchDigest.h"

#include <gtest/gtest.h>

namespace
{
// Blanks around one synth value and one effect value, an empty value, a Dummy row and a Dummy
// effect tag, a slot tag that is not Fx0..Fx4, slots out of numeric order, a non-ASCII FxName and
// an FxName with a leading blank.
constexpr const char* fixture = R"(<ZELState>
  <CurrentProgram>
    <ZELProgram>
      <Name>Brass Lead</Name>
      <Author>tester</Author>
      <Comment>two lines</Comment>
      <PatchMD5>0123</PatchMD5>
      <Parameters>
        <Osc1Sync>Off</Osc1Sync>
        <Osc1Semi> 12 </Osc1Semi>
        <Dummy198>5.00</Dummy198>
        <Osc1Tune></Osc1Tune>
        <Filter1Type>LPF24</Filter1Type>
      </Parameters>
    </ZELProgram>
    <FXProgram>
      <Fx0><FxName>ZEL Phaser</FxName><Parameters><Bypass>On</Bypass><Speed>1.50</Speed></Parameters></Fx0>
      <Other><FxName>X</FxName><Parameters><A>9</A></Parameters></Other>
      <Fx4><FxName> ZEL Reverb</FxName><Parameters><Size> 7.00</Size><DummyX>1</DummyX></Parameters></Fx4>
      <Fx1><FxName>Chörus</FxName><Parameters><Rate>0.30</Rate></Parameters></Fx1>
    </FXProgram>
  </CurrentProgram>
</ZELState>)";

// md5("Off12LPF24ZEL PhaserOn1.50 ZEL Reverb7.00Chörus0.30")
constexpr const char* trimmedDigest = "c974aced812c077490b9ef7aac8449f2";
// md5("Off 12 LPF24ZEL PhaserOn1.50 ZEL Reverb 7.00Chörus0.30")
constexpr const char* untrimmedDigest = "8814915808127fb3ded0cf31dbcbaf4a";
// md5("Off12LPF24"): the same program without its FXProgram
constexpr const char* synthOnlyDigest = "a6aed09d6b5e5fbadf94c5da7b68f778";
// md5(""): a program whose parts hold no text
constexpr const char* emptyTextDigest = "d41d8cd98f00b204e9800998ecf8427e";

// Decoding explicitly as UTF-8 keeps the ö of the fixture intact; it is hashed, so a wrong
// decoding would change the digests. A text that fails to parse is reported here, but null is
// still returned and the callers dereference it, so pass well-formed XML.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    auto xml = juce::parseXML (juce::String::fromUTF8 (text));
    EXPECT_NE (xml, nullptr);
    return xml;
}

// Follows the first CurrentProgram to its first ZELProgram without null checks, so use it just on
// trees that have both. The reference points into the caller's tree and ends with it.
juce::XmlElement& programPart (juce::XmlElement& program)
{
    return *program.getChildByName ("CurrentProgram")->getChildByName ("ZELProgram");
}

// JUCE keeps the text of an element as a child text node. The old children are deleted first,
// since a second text node would otherwise be added behind the old one.
void setText (juce::XmlElement& element, const juce::String& text)
{
    element.deleteAllChildElements();
    element.addTextElement (text);
}
} // namespace

// computePatchMd5 trims parameter values and returns the digest without storing it, while
// updatePatchMd5 hashes them as they stand and writes the result into PatchMD5. The calls run on
// one tree, so their order matters: "0123" has to be read before the update replaces it.
TEST (PatchDigest, GoldenVectorsOfBothDigestFunctions)
{
    auto program = parse (fixture);
    EXPECT_EQ (computePatchMd5 (*program), trimmedDigest);
    EXPECT_EQ (getPatchMd5 (*program), "0123");
    // Osc1Semi goes in as " 12 " and Size as " 7.00" here, which is the whole difference from the
    // trimmed digest above.
    EXPECT_EQ (updatePatchMd5 (*program), untrimmedDigest);
    EXPECT_EQ (getPatchMd5 (*program), untrimmedDigest);
    // The stored digest never takes part in its own computation.
    EXPECT_EQ (computePatchMd5 (*program), trimmedDigest);

    // With the effects gone, the hashed text shrinks to "Off", "12" and "LPF24", so a program
    // without FXProgram still gets a digest. The true argument also deletes the removed element.
    auto* current = program->getChildByName ("CurrentProgram");
    current->removeChildElement (current->getChildByName ("FXProgram"), true);
    EXPECT_EQ (computePatchMd5 (*program), synthOnlyDigest);

    // A ZELProgram without Parameters hashes the empty text and gives a real 32-digit digest. That
    // is not the same as an empty result, which stands for a missing ZELProgram.
    auto empty = parse ("<ZELState><CurrentProgram><ZELProgram/></CurrentProgram></ZELState>");
    EXPECT_EQ (computePatchMd5 (*empty), emptyTextDigest);
}

// Four texts are replaced at once and both digests still match the fixture's constants. Renaming a
// program or editing its comment therefore leaves its digest as it was.
TEST (PatchDigest, NameAuthorCommentAndStoredDigestTakeNoPart)
{
    auto program = parse (fixture);
    auto& part = programPart (*program);
    setText (*part.getChildByName ("Name"), "Renamed");
    setText (*part.getChildByName ("Author"), "someone else");
    setText (*part.getChildByName ("Comment"), "new\ncomment");
    setText (*part.getChildByName ("PatchMD5"), "ffff");
    EXPECT_EQ (computePatchMd5 (*program), trimmedDigest);
    EXPECT_EQ (updatePatchMd5 (*program), untrimmedDigest);
}

// Changes one hashed text at a time and expects another digest, then changes two skipped texts and
// expects the old one. The table covers synth values and effect names; an effect parameter lies
// one level deeper and is handled after the loop.
TEST (PatchDigest, EveryDigestedTextChangesIt)
{
    // path of the element whose text is replaced, from CurrentProgram down
    const char* const cases[][3] = {
        {"ZELProgram", "Parameters", "Osc1Sync"},
        {"ZELProgram", "Parameters", "Filter1Type"},
        {"FXProgram", "Fx0", "FxName"},
        {"FXProgram", "Fx1", "FxName"},
    };
    for (const auto& path : cases)
    {
        // A fresh tree for each path keeps the changes from adding up, so a differing digest can
        // be put down to this one element.
        auto program = parse (fixture);
        auto* element = program->getChildByName ("CurrentProgram")
                            ->getChildByName (path[0])
                            ->getChildByName (path[1])
                            ->getChildByName (path[2]);
        // Stops the test before the null pointer is dereferenced below, for instance when a tag in
        // the table does not match the fixture.
        ASSERT_NE (element, nullptr) << path[2];
        setText (*element, "changed");
        EXPECT_NE (computePatchMd5 (*program), trimmedDigest) << path[1] << "/" << path[2];
    }

    auto program = parse (fixture);
    auto* speed = program->getChildByName ("CurrentProgram")
                      ->getChildByName ("FXProgram")
                      ->getChildByName ("Fx0")
                      ->getChildByName ("Parameters")
                      ->getChildByName ("Speed");
    // Goes from 1.50 to 1.51, so one changed digit is enough to give another digest.
    setText (*speed, "1.51");
    EXPECT_NE (computePatchMd5 (*program), trimmedDigest);

    // A Dummy row, and a slot that is not Fx0..Fx4, are left out.
    program = parse (fixture);
    // The new parse has freed the tree that speed points into, so the elements are looked up again
    // from the new root. Both skipped texts change before the single check, which passes just when
    // neither of them is hashed.
    setText (*programPart (*program).getChildByName ("Parameters")->getChildByName ("Dummy198"), "9.00");
    setText (*program->getChildByName ("CurrentProgram")
                  ->getChildByName ("FXProgram")
                  ->getChildByName ("Other")
                  ->getChildByName ("FxName"),
             "Y");
    EXPECT_EQ (computePatchMd5 (*program), trimmedDigest);
}

// Pins which texts each function trims. Trimmed, both trees give "Off12LPF24" for the synth part;
// untrimmed, the padded one gives "Off 12 LPF24".
TEST (PatchDigest, TrimmingSeparatesTheTwoFunctions)
{
    // Blanks around a number: the same computed digest as the bare number, another stored one.
    auto padded = parse (fixture);
    auto bare = parse (fixture);
    // The bare tree loses the blanks of one synth value and one effect value, so trimming is
    // checked in both parameter lists.
    setText (*programPart (*bare).getChildByName ("Parameters")->getChildByName ("Osc1Semi"), "12");
    setText (*bare->getChildByName ("CurrentProgram")
                  ->getChildByName ("FXProgram")
                  ->getChildByName ("Fx4")
                  ->getChildByName ("Parameters")
                  ->getChildByName ("Size"),
             "7.00");
    EXPECT_EQ (computePatchMd5 (*padded), computePatchMd5 (*bare));
    // Each call writes a PatchMD5 into its own tree, so the order in which the two arguments are
    // evaluated does not matter.
    EXPECT_NE (updatePatchMd5 (*padded), updatePatchMd5 (*bare));

    // FxName is never trimmed: " ZEL Reverb" and "ZEL Reverb" differ for both.
    auto unpadded = parse (fixture);
    // Without the leading blank the hashed text runs "1.50ZEL Reverb7.00" instead of "1.50 ZEL
    // Reverb7.00". If names were trimmed, both trees would give the same digest.
    setText (*unpadded->getChildByName ("CurrentProgram")
                  ->getChildByName ("FXProgram")
                  ->getChildByName ("Fx4")
                  ->getChildByName ("FxName"),
             "ZEL Reverb");
    EXPECT_NE (computePatchMd5 (*unpadded), trimmedDigest);
}

// The input has one stale digest in front of Name and another behind Comment. The update has to
// remove both before it inserts the new one, or a reader taking the first PatchMD5 could get an
// old value.
TEST (PatchDigest, UpdateReplacesEveryOldDigestRightAfterComment)
{
    auto program = parse (R"(<ZELState><CurrentProgram><ZELProgram>
        <PatchMD5>old1</PatchMD5><Name>n</Name><Author>a</Author><Comment>c</Comment>
        <PatchMD5>old2</PatchMD5><Parameters><Osc1Sync>Off</Osc1Sync></Parameters>
        </ZELProgram></CurrentProgram></ZELState>)");
    // The returned value covers the single parameter text; neither old digest nor the texts n, a
    // and c enter it.
    const juce::String digest = updatePatchMd5 (*program);
    EXPECT_EQ (digest, "d15305d7a4e34e02489c74a5ef542f36"); // md5("Off")

    juce::StringArray tags;
    // Walks the direct children in document order, so the joined tags show the position of the new
    // element as well as how many PatchMD5 elements remain.
    for (auto* child : programPart (*program).getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (tags.joinIntoString (","), "Name,Author,Comment,PatchMD5,Parameters");
    EXPECT_EQ (getPatchMd5 (*program), digest);
}

// The two functions need different parts. Computing asks for CurrentProgram and a ZELProgram
// inside it; updating also needs Comment, behind which the digest is placed, and Parameters. If
// one is missing, the result is empty and the tree stays as it was.
TEST (PatchDigest, MissingPartsGiveAnEmptyDigestAndChangeNothing)
{
    struct Case
    {
        const char* xml;
        bool computes; // computePatchMd5 gives a digest
        bool updates;  // updatePatchMd5 gives a digest
    };
    // The third case has a complete ZELProgram under the wrong parent, so the search must not pick
    // it up from elsewhere in the tree. The fourth and fifth each lack one of the two parts that
    // updating needs.
    const Case cases[] = {
        {"<ZELState/>", false, false},
        {"<ZELState><CurrentProgram/></ZELState>", false, false},
        {"<ZELState><Other><ZELProgram><Comment/><Parameters/></ZELProgram></Other></ZELState>", false,
         false},
        {"<ZELState><CurrentProgram><ZELProgram><Comment/></ZELProgram></CurrentProgram></ZELState>", true,
         false},
        {"<ZELState><CurrentProgram><ZELProgram><Parameters><A>1</A></Parameters></ZELProgram></"
         "CurrentProgram></ZELState>",
         true, false},
        {"<ZELState><CurrentProgram><ZELProgram><Comment/><Parameters/></ZELProgram></CurrentProgram></"
         "ZELState>",
         true, true},
    };
    for (const auto& c : cases)
    {
        auto program = parse (c.xml);
        // Taken before both calls, so the comparison below would also show a change made by
        // computePatchMd5.
        const juce::String before = program->toString();
        EXPECT_EQ (computePatchMd5 (*program).isNotEmpty(), c.computes) << c.xml;
        const juce::String updated = updatePatchMd5 (*program);
        EXPECT_EQ (updated.isNotEmpty(), c.updates) << c.xml;
        // A successful update inserts PatchMD5, so the text is compared just for the cases in
        // which updating is refused.
        if (!c.updates)
        {
            EXPECT_EQ (program->toString(), before) << c.xml;
        }
    }
}

TEST (PatchDigest, OnlyTheFirstCurrentProgramCounts)
{
    auto program = parse (fixture);
    // The copy constructor clones the whole subtree, so the edits below leave the first program
    // alone.
    auto* second = new juce::XmlElement (*program->getChildByName ("CurrentProgram"));
    setText (*second->getChildByName ("ZELProgram")->getChildByName ("Name"), "Other");
    setText (
        *second->getChildByName ("ZELProgram")->getChildByName ("Parameters")->getChildByName ("Osc1Sync"),
        "On");
    // The root takes ownership of the raw pointer here and deletes it with the tree. The copy is
    // appended behind the original, which stays the first match.
    program->addChildElement (second);
    EXPECT_EQ (computePatchMd5 (*program), trimmedDigest);
    EXPECT_EQ (getProgramElementText (*program, "Name"), "Brass Lead");
}

// The two readers report a missing element differently: getProgramElementText returns an error
// text, which tells it apart from an empty element, while getChildElementText returns an empty
// string for both.
TEST (PatchDigest, ElementTexts)
{
    auto program = parse (R"(<ZELState><CurrentProgram><ZELProgram>
        <Name>Flute</Name><Author/><Comment><b>x</b>tail</Comment>
        </ZELProgram></CurrentProgram><Tag>text</Tag><Empty/></ZELState>)");
    EXPECT_EQ (getProgramElementText (*program, "Name"), "Flute");
    EXPECT_EQ (getProgramElementText (*program, "Author"), "");
    EXPECT_EQ (getProgramElementText (*program, "Comment"), ""); // its first child is no text
    EXPECT_EQ (getProgramElementText (*program, "Missing"), "(Error: Invalid Data)");
    // The temporary tree lives until the end of the full statement, long enough for the call to
    // read from it.
    EXPECT_EQ (getProgramElementText (*parse ("<ZELState/>"), "Name"), "(Error: Invalid Data)");
    EXPECT_EQ (getProgramElementText (*parse ("<ZELState><CurrentProgram/></ZELState>"), "Name"),
               "(Error: Invalid Data)");
    // This program has no PatchMD5, and the result is an empty string, not the error text that
    // getProgramElementText gives for a missing tag.
    EXPECT_EQ (getPatchMd5 (*program), "");

    // Tag is a direct child of the root, outside CurrentProgram, so this reader searches the
    // children of the element it is given.
    EXPECT_EQ (getChildElementText (*program, "Tag"), "text");
    EXPECT_EQ (getChildElementText (*program, "Empty"), "");
    EXPECT_EQ (getChildElementText (*program, "Missing"), "");
}

// Fixes the exact text: XML declaration, a blank line, two blanks of indent per level, CRLF line
// ends and a final line end. A change in any of these fails the comparison.
TEST (PatchDigest, TextFormIsTheFrameworkDefault)
{
    auto program = parse (
        "<ZELState><CurrentProgram><ZELProgram><Name>x</Name></ZELProgram></CurrentProgram></ZELState>");
    EXPECT_EQ (programElementToText (*program), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                                "<ZELState>\r\n"
                                                "  <CurrentProgram>\r\n"
                                                "    <ZELProgram>\r\n"
                                                "      <Name>x</Name>\r\n"
                                                "    </ZELProgram>\r\n"
                                                "  </CurrentProgram>\r\n"
                                                "</ZELState>\r\n");
}

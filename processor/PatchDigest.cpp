/*
 * Computes the MD5 that identifies a program's sound from its parameter and effect texts, and
 * reads or stores it in the program's XML. computePatchMd5 and updatePatchMd5 share digestOf but
 * differ in trimming, and only the latter changes the tree. The text readers beside them differ in
 * how they report a missing element.
 */
#include "processor/PatchDigest.h"

#include "platform/XmlChildren.h"

#include <juce_cryptography/juce_cryptography.h>

const char* const invalidProgramDataText = "(Error: Invalid Data)";

// Joins the direct text children and leaves out text inside nested elements. getChildElementText,
// in contrast, looks at the first child alone.
juce::String getOwnText (const juce::XmlElement& element)
{
    juce::String text;
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement())
            text += child->getText();
    return text;
}

namespace
{
const juce::XmlElement* programPart (const juce::XmlElement& program)
{
    if (const auto* current = program.getChildByName ("CurrentProgram"))
        return current->getChildByName ("ZELProgram");
    return nullptr;
}

/** Appends the texts of the parameter children, leaving out "Dummy" tags and empty texts. */
void appendParameterTexts (juce::String& digestText, const juce::XmlElement* parameters, bool trim)
{
    if (parameters == nullptr)
        return;
    for (const auto* child : parameters->getChildIterator())
    {
        // Text nodes are skipped first, as they have no tag to test. "Dummy" may stand anywhere in
        // the tag.
        if (child->isTextElement() || child->getTagName().contains ("Dummy"))
            continue;
        // With trim, a text of white space alone becomes empty and adds nothing; without it, the
        // same text goes into the digest.
        const juce::String text = trim ? getOwnText (*child).trim() : getOwnText (*child);
        if (text.isNotEmpty())
            digestText += text;
    }
}

// The order of the texts decides the result: synth parameters first, then each effect's name and
// parameters as they stand in the document. Changing the order or the selection gives other
// digests than those already stored.
juce::String digestOf (const juce::XmlElement& program, const juce::XmlElement& programElement, bool trim)
{
    juce::String digestText;
    appendParameterTexts (digestText, programElement.getChildByName ("Parameters"), trim);

    // Not null here: both callers reached programElement through this same element.
    const auto* current = program.getChildByName ("CurrentProgram");
    if (const auto* fxProgram = current->getChildByName ("FXProgram"))
    {
        for (const auto* fx : fxProgram->getChildIterator())
        {
            const juce::String tag = fx->isTextElement() ? juce::String() : fx->getTagName();
            if (tag != "Fx0" && tag != "Fx1" && tag != "Fx2" && tag != "Fx3" && tag != "Fx4")
                continue;
            if (const auto* fxName = fx->getChildByName ("FxName"))
                digestText += getOwnText (*fxName);
            appendParameterTexts (digestText, fx->getChildByName ("Parameters"), trim);
        }
    }

    const auto utf8 = digestText.toUTF8();
    // sizeInBytes() counts the terminating zero, which must stay out of the digest: "abc" reports
    // 4 and 3 bytes are hashed.
    return juce::MD5 (utf8.getAddress(), utf8.sizeInBytes() - 1).toHexString();
}
} // namespace

juce::String getChildElementText (const juce::XmlElement& element, juce::StringRef tag)
{
    if (const auto* child = element.getChildByName (tag))
        if (const auto* first = child->getFirstChildElement(); first != nullptr && first->isTextElement())
            return first->getText();
    return {};
}

// Tells two cases apart: a missing element gives the error text, while one that is there but does
// not begin with text gives an empty string.
juce::String getProgramElementText (const juce::XmlElement& program, juce::StringRef tag)
{
    const auto* programElement = programPart (program);
    const auto* element = programElement != nullptr ? programElement->getChildByName (tag) : nullptr;
    if (element == nullptr)
        return invalidProgramDataText;
    if (const auto* first = element->getFirstChildElement(); first != nullptr && first->isTextElement())
        return first->getText();
    return {};
}

// Calculates from the current texts and ignores a stored PatchMD5. Trimming keeps white space
// around parameter values from changing the result. Empty without a ZELProgram.
juce::String computePatchMd5 (const juce::XmlElement& program)
{
    const auto* programElement = programPart (program);
    return programElement != nullptr ? digestOf (program, *programElement, true) : juce::String();
}

// Needs Parameters and Comment; if either is missing it returns an empty text and leaves the tree
// untouched.
juce::String updatePatchMd5 (juce::XmlElement& program)
{
    auto* current = program.getChildByName ("CurrentProgram");
    auto* programElement = current != nullptr ? current->getChildByName ("ZELProgram") : nullptr;
    if (programElement == nullptr || programElement->getChildByName ("Parameters") == nullptr)
        return {};
    auto* comment = programElement->getChildByName ("Comment");
    if (comment == nullptr)
        return {};

    // Computed while the children are still attached, because digestOf finds Parameters through
    // programElement. Values are not trimmed here, so computePatchMd5 can give another digest when
    // they have white space around them.
    const juce::String digest = digestOf (program, *programElement, false);

    // Every old digest goes, so that no stale one is left for a reader that takes the first; the
    // new one follows the comment. One pass over the children (see platform/XmlChildren.h).
    auto children = xmlchildren::detachAll (*programElement);
    std::vector<juce::XmlElement*> kept;
    kept.reserve (children.size() + 1);
    for (auto* child : children)
    {
        if (child->hasTagName ("PatchMD5"))
        {
            // A detached child no longer belongs to the tree, so one that is not put back has to
            // be deleted here.
            delete child;
            continue;
        }
        kept.push_back (child);
        // Compared by pointer, so a second Comment element does not get a second digest. Comment,
        // Parameters, PatchMD5 becomes Comment, new PatchMD5, Parameters.
        if (child == comment)
        {
            auto* element = new juce::XmlElement ("PatchMD5");
            element->addTextElement (digest);
            kept.push_back (element);
        }
    }
    // Hands the kept children and the new element back to the tree, which owns them again.
    xmlchildren::attachAll (*programElement, kept);
    return digest;
}

juce::String getPatchMd5 (const juce::XmlElement& program)
{
    // Returns the stored digest without checking it against the parameters; empty when there is
    // none.
    if (const auto* programElement = programPart (program))
        if (const auto* digest = programElement->getChildByName ("PatchMD5"))
            return getOwnText (*digest);
    return {};
}

juce::String programElementToText (const juce::XmlElement& element)
{
    return element.toString();
}

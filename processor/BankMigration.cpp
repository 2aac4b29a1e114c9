/*
 * Completes program elements that lack parameters, using the defaults of the parameter table and
 * of the effect units. migrateProgramXml walks down from the program and calls the two addMissing
 * functions, which compare child tags with the known ids and append what is absent. Parameter
 * values already present are not changed. addProgramFileToList admits a file's root to a list only
 * after isProgramElement has accepted its shape.
 */
#include "processor/BankMigration.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "platform/SafeXml.h"
#include "platform/XmlChildren.h"
#include "processor/PatchDigest.h"

#include <cmath>
#include <unordered_set>

namespace
{
juce::String fromStd (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

// Returns the first child with the tag, or a new one at the end; parent owns it either way.
juce::XmlElement& childOrNew (juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = parent.getChildByName (tag))
        return *child;
    return *parent.createNewChildElement (tag);
}

/** The tags of parent's child elements, read in one pass (a lookup per missing row would walk the
    list once per row). */
std::unordered_set<std::string> childTags (const juce::XmlElement& parent)
{
    std::unordered_set<std::string> tags;
    for (const auto* child : parent.getChildIterator())
        if (!child->isTextElement())
            tags.insert (child->getTagName().toStdString());
    return tags;
}

std::unique_ptr<juce::XmlElement> textElement (const char* tag, const juce::String& text)
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    element->addTextElement (text);
    return element;
}
} // namespace

juce::String getParameterDefaultText (int index)
{
    if (index < 0 || index >= kNumParameters)
        return {};
    return fromStd (getParameterText (index, getParameterDefault (index)));
}

juce::String getFxParameterDefaultText (const NxfxCore& unit, const ParameterInfo& info, int index)
{
    const float value = info.defaultValue;
    switch (info.type)
    {
    case Switch:
        return value >= 0.5f ? "On" : "Off";
    case Choice:
    {
        // The default is an index, truncated and held in range: with four choices, 2.0 picks the
        // third and 9.0 the last. Without a list the bare number is written.
        int count = 0;
        const char* const* choices = unit.getParameterChoices (index, &count);
        if (choices != nullptr && count > 0)
            return fromStd (choices[juce::jlimit (0, count - 1, (int)value)]);
        return juce::String ((int)value);
    }
    case Cents:
    case Integer:
        return juce::String ((int)value); // truncated toward zero
    default:
        // Two decimals, so 0.5 becomes "0.50".
        return juce::String (value, 2);
    }
}

void addMissingParameters (juce::XmlElement& parameters)
{
    // Only the tag counts: a parameter whose element is empty is still present and gets no
    // default. New elements are collected first and appended together, in table order, which keeps
    // the work linear.
    const auto present = childTags (parameters);
    std::vector<std::unique_ptr<juce::XmlElement>> added;
    for (int i = 0; i < kNumParameters; ++i)
    {
        const char* id = getParameterInfo (i)->id;
        if (!present.contains (id))
            added.push_back (textElement (id, getParameterDefaultText (i)));
    }
    appendChildElements (parameters, std::move (added));
}

void addMissingFxParameters (juce::XmlElement& fx, FxUnitList units)
{
    const auto* fxName = fx.getChildByName ("FxName");
    if (fxName == nullptr)
        return;
    const juce::String name = getOwnText (*fxName).trim();
    for (const auto& unit : units)
    {
        if (fromStd (unit->getName()) != name)
            continue;
        // Reached only after a name matches, so an effect no unit knows gets no Parameters
        // element.
        auto& parameters = childOrNew (fx, "Parameters");
        const auto present = childTags (parameters);
        std::vector<std::unique_ptr<juce::XmlElement>> added;
        for (int p = 0; p < unit->getNumParameters(); ++p)
        {
            const ParameterInfo* info = unit->getParameterInfo (p);
            if (!present.contains (info->id))
                added.push_back (textElement (info->id, getFxParameterDefaultText (*unit, *info, p)));
        }
        appendChildElements (parameters, std::move (added));
        return; // the first unit of that name
    }
}

void migrateProgramXml (juce::XmlElement& program, FxUnitList units)
{
    auto* current = program.getChildByName ("CurrentProgram");
    if (current == nullptr)
        return;

    // A missing ZELProgram is not created, whereas FXProgram and its Fx elements are.
    if (auto* zelProgram = current->getChildByName ("ZELProgram"))
        addMissingParameters (childOrNew (*zelProgram, "Parameters"));

    auto& fxProgram = childOrNew (*current, "FXProgram");
    for (size_t i = 0; i < units.size(); ++i)
    {
        // Position decides the effect: Fx0 takes the name of units[0], Fx1 that of units[1].
        auto& fx = childOrNew (fxProgram, "Fx" + juce::String ((int)i));
        auto& fxName = childOrNew (fx, "FxName");
        const juce::String unitName = fromStd (units[i]->getName());
        if (getOwnText (fxName) != unitName)
        {
            // addTextElement appends, so without this step the old name would stay in front of the
            // new one.
            keepOnlyChildElements (fxName);
            fxName.addTextElement (unitName);
        }
        // Must follow the naming above, because the unit is looked up by the text of FxName.
        addMissingFxParameters (fx, units);
    }
}

bool isProgramElement (const juce::XmlElement& element)
{
    if (!element.hasTagName ("ZELState"))
        return false;
    const auto* current = element.getChildByName ("CurrentProgram");
    return current != nullptr && current->getChildByName ("ZELProgram") != nullptr;
}

bool addProgramFileToList (const juce::File& file, juce::XmlElement& list)
{
    auto root = parseOutsideXmlFile (file, programXmlLimits);
    if (root == nullptr || !isProgramElement (*root))
        return false;
    // The list takes ownership, hence the release only after both checks; a refused file leaves
    // the list unchanged.
    list.addChildElement (root.release());
    return true;
}

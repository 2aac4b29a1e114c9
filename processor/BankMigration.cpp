#include "processor/BankMigration.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "processor/PatchDigest.h"
#include "processor/SafeXml.h"

#include <cmath>

namespace
{
juce::String fromStd (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

juce::XmlElement& childOrNew (juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = parent.getChildByName (tag))
        return *child;
    return *parent.createNewChildElement (tag);
}

bool hasChildTag (const juce::XmlElement& parent, const char* tag)
{
    for (const auto* child : parent.getChildIterator())
        if (!child->isTextElement() && child->getTagName() == tag)
            return true;
    return false;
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
        return juce::String (value, 2);
    }
}

void addMissingParameters (juce::XmlElement& parameters)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        const char* id = getParameterInfo (i)->id;
        if (!hasChildTag (parameters, id))
            parameters.createNewChildElement (id)->addTextElement (getParameterDefaultText (i));
    }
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
        auto& parameters = childOrNew (fx, "Parameters");
        for (int p = 0; p < unit->getNumParameters(); ++p)
        {
            const ParameterInfo* info = unit->getParameterInfo (p);
            if (!hasChildTag (parameters, info->id))
                parameters.createNewChildElement (info->id)->addTextElement (
                    getFxParameterDefaultText (*unit, *info, p));
        }
        return; // the first unit of that name
    }
}

void migrateProgramXml (juce::XmlElement& program, FxUnitList units)
{
    auto* current = program.getChildByName ("CurrentProgram");
    if (current == nullptr)
        return;

    if (auto* zelProgram = current->getChildByName ("ZELProgram"))
        addMissingParameters (childOrNew (*zelProgram, "Parameters"));

    auto& fxProgram = childOrNew (*current, "FXProgram");
    for (size_t i = 0; i < units.size(); ++i)
    {
        auto& fx = childOrNew (fxProgram, "Fx" + juce::String ((int)i));
        auto& fxName = childOrNew (fx, "FxName");
        const juce::String unitName = fromStd (units[i]->getName());
        if (getOwnText (fxName) != unitName)
        {
            for (int c = fxName.getNumChildElements(); --c >= 0;)
                if (fxName.getChildElement (c)->isTextElement())
                    fxName.removeChildElement (fxName.getChildElement (c), true);
            fxName.addTextElement (unitName);
        }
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
    auto root = parseOutsideXmlFile (file);
    if (root == nullptr || !isProgramElement (*root))
        return false;
    list.addChildElement (root.release());
    return true;
}

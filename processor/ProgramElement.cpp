/*
 * Converts between the running sound, held by the engine and its effect units, and one XML program
 * element. Saving starts from the engine's own state text and appends an FXProgram whose Fx
 * entries follow the order of the units. Loading is split: the engine gets the whole element as
 * text, while an Fx element is matched to units by name, not by position. The unit names set when
 * the chain is built are therefore part of the saved format.
 */
#include "processor/ProgramElement.h"

#include "effects/NxfxCore.h"
#include "effects/ZelChorus.h"
#include "effects/ZelDelay.h"
#include "effects/ZelPhaser.h"
#include "effects/ZelReverb.h"
#include "engine/ZelCore.h"
#include "processor/PatchDigest.h"

std::vector<std::unique_ptr<NxfxCore>> makeFxChain()
{
    std::vector<std::unique_ptr<NxfxCore>> units;
    units.push_back (std::make_unique<ZelPhaser>());
    units.push_back (std::make_unique<ZelChorus>());
    units.push_back (std::make_unique<ZelDelay>());
    units.push_back (std::make_unique<ZelDelay>());
    units.push_back (std::make_unique<ZelReverb>());
    // Both delays come from the same class and would share one name, so an Fx element meant for
    // one would set the other as well; the suffixes keep them apart.
    units[2]->setName (units[2]->getName() + "1");
    units[3]->setName (units[3]->getName() + "2");
    return units;
}

std::unique_ptr<juce::XmlElement> makeProgramElement (const ZelCore& engine, FxUnitList units)
{
    char* text = nullptr;
    engine.getStateXml (&text);
    // Owns the array from here, so it is freed however the function ends; a null or unreadable
    // text leads to a bare ZELState below.
    const std::unique_ptr<char[]> owned (text);
    auto program = juce::parseXML (juce::String::fromUTF8 (text != nullptr ? text : ""));
    if (program == nullptr)
        program = std::make_unique<juce::XmlElement> ("ZELState");

    auto* current = program->getChildByName ("CurrentProgram");
    if (current == nullptr)
        current = program->createNewChildElement ("CurrentProgram");

    auto* fxProgram = current->createNewChildElement ("FXProgram");
    for (size_t i = 0; i < units.size(); ++i)
    {
        const NxfxCore& unit = *units[i];
        auto* fx = fxProgram->createNewChildElement ("Fx" + juce::String ((int)i));
        fx->createNewChildElement ("FxName")->addTextElement (
            juce::String::fromUTF8 (unit.getName().c_str()));
        auto* parameters = fx->createNewChildElement ("Parameters");
        for (int p = 0; p < unit.getNumParameters(); ++p)
            parameters->createNewChildElement (juce::String::fromUTF8 (unit.getParameterInfo (p)->id))
                ->addTextElement (juce::String::fromUTF8 (unit.getParameterText (p).c_str()));
    }
    return program;
}

bool applyProgramToEngine (const juce::XmlElement& program, ZelCore& engine)
{
    // The temporary string lives until the call returns, so the pointer is valid only during it.
    return engine.setStateXml (programElementToText (program).toRawUTF8());
}

void applyFxProgramElement (const juce::XmlElement& fx, FxUnitList units)
{
    const auto* fxName = fx.getChildByName ("FxName");
    const auto* nameText = fxName != nullptr ? fxName->getFirstChildElement() : nullptr;
    const auto* parameters = fx.getChildByName ("Parameters");
    if (nameText == nullptr || !nameText->isTextElement() || nameText->getText().isEmpty() ||
        parameters == nullptr)
        return;

    const std::string name = nameText->getText().toStdString();
    for (const auto& unit : units)
    {
        if (unit->getName() != name)
            continue;
        for (const auto* child : parameters->getChildIterator())
        {
            if (child->isTextElement())
                continue;
            // A parameter element that is empty, or that starts with a nested element, is skipped
            // and leaves the unit's value alone.
            const auto* value = child->getFirstChildElement();
            if (value == nullptr || !value->isTextElement())
                continue;
            const int index = unit->findParameterIndex (child->getTagName().toRawUTF8());
            if (index >= 0)
                unit->setParameterFromText (index, value->getText().toStdString());
        }
    }
}

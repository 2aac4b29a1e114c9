#pragma once
// Completing program elements that older versions wrote without parts of today's form, and the
// default value texts used for the parts that are added. Free functions on juce::XmlElement trees
// with the engine's parameter table and a list of effect units; message thread.
//
// A completed program has a Parameters element with one element per row of the 200-row table
// (the "Dummy" rows too), and an FXProgram with Fx0..Fx4, each naming the unit of its slot and
// holding one element per parameter of that unit. Added elements go to the end; nothing that was
// there is reordered or deleted, except the text of an FxName that names another unit than the
// unit of its slot.
#include "processor/ProgramElement.h"

#include <juce_core/juce_core.h>

struct ParameterInfo;

/** The default value text of synth parameter index (its table default in the engine's text
    form); empty past index 199. */
juce::String getParameterDefaultText (int index);

/** The default value text of an effect parameter: "On"/"Off" for a switch (on from 0.5), the choice
    name at the default for a choice row when the unit has a choice list, the default truncated to a
    whole number for choice rows without a list, cents and integers, else two decimals. */
juce::String getFxParameterDefaultText (const NxfxCore& unit, const ParameterInfo& info, int index);

/** Appends an element for every synth parameter tag the Parameters element lacks. */
void addMissingParameters (juce::XmlElement& parameters);

/** Appends, for the unit that the Fx element's FxName names (trimmed), an element for every
    parameter id its Parameters element lacks (Parameters is made when missing). Nothing happens
    when no unit has that name. */
void addMissingFxParameters (juce::XmlElement& fx, FxUnitList units);

/** Completes one program element; nothing happens unless it has a CurrentProgram. */
void migrateProgramXml (juce::XmlElement& program, FxUnitList units);

/** Parses file; when its root is a program element (ZELState with CurrentProgram/ZELProgram),
    appends it to list and returns true; otherwise returns false and list is unchanged. */
bool addProgramFileToList (const juce::File& file, juce::XmlElement& list);

/** Whether element is a program element: root tag ZELState with CurrentProgram/ZELProgram. */
bool isProgramElement (const juce::XmlElement& element);

#pragma once
// The program element of the current sound: the engine's part (ZelCore's "ZELState" text) with the
// effect part "FXProgram" (Fx0..Fx4, one per unit in chain order, each with FxName and Parameters).
// Message thread (the engine's program texts and the units' setters are not for the audio thread).
#include <juce_core/juce_core.h>

#include <memory>
#include <span>
#include <vector>

class ZelCore;
class NxfxCore;

using FxUnitList = std::span<const std::unique_ptr<NxfxCore>>;

/** The effect chain in its order: phaser, chorus, "ZEL Delay1", "ZEL Delay2", reverb. */
std::vector<std::unique_ptr<NxfxCore>> makeFxChain();

/** A new ZELState element of the engine's program (with the digest the engine holds) and the
    units' present parameter texts. */
std::unique_ptr<juce::XmlElement> makeProgramElement (const ZelCore& engine, FxUnitList units);

/** Hands the element, in the processor's text form, to ZelCore::setStateXml; its result. */
bool applyProgramToEngine (const juce::XmlElement& program, ZelCore& engine);

/** One Fx element (or default effect program): needs an FxName whose first child is a non-empty
    text and a Parameters child, else nothing happens. Every unit of that exact name takes each
    parameter child whose tag is one of its ids and that has a text; other parameters keep their
    values. */
void applyFxProgramElement (const juce::XmlElement& fx, FxUnitList units);

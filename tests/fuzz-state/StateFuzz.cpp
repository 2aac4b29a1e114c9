// Fuzzes the host state reader as the processor's setStateInformation uses it: the block, the
// setting elements and the program element applied to an engine and the five effect units. Any
// input must either be refused or leave finite values inside their rows, and whatever is
// accepted must be written back as a block that reads again to the same document.
#include "effects/NxfxCore.h"
#include "engine/ZelCore.h"
#include "processor/HostState.h"
#include "processor/ProgramElement.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
struct Rig
{
    ZelCore engine;
    std::vector<std::unique_ptr<NxfxCore>> units;

    Rig()
    {
        std::freopen ("/dev/null", "w", stdout); // the engine reader's messages
        engine.resetAll();
        units = makeFxChain();
    }
};

void check (bool ok)
{
    if (!ok)
        std::abort();
}

void restore (Rig& rig, const void* data, size_t size)
{
    const auto xml = hoststate::readBlock (data, (int)size);
    if (xml == nullptr)
        return;

    const auto restored = hoststate::readSettingElements (*xml);
    if (restored.tuningHz)
    {
        check (std::isfinite (*restored.tuningHz));
        rig.engine.setMasterTuneHz (*restored.tuningHz);
    }
    check (!restored.knobMode || *restored.knobMode == 0 || *restored.knobMode == 1);
    check (!restored.mobileEditorSize ||
           (*restored.mobileEditorSize >= 1 && *restored.mobileEditorSize <= 2));
    check (!restored.desktopEditorSize ||
           (*restored.desktopEditorSize >= 1 && *restored.desktopEditorSize <= 5));
    check (!restored.editorWidth ||
           (*restored.editorWidth >= -1 && *restored.editorWidth <= hoststate::maxEditorWidth));
    check (!restored.editorHeight ||
           (*restored.editorHeight >= -1 && *restored.editorHeight <= hoststate::maxEditorHeight));

    // The program part, as the processor's loader applies it.
    applyProgramToEngine (*xml, rig.engine);
    if (const auto* current = xml->getChildByName ("CurrentProgram"))
        if (const auto* fxProgram = current->getChildByName ("FXProgram"))
            for (const auto* fx : fxProgram->getChildIterator())
                if (!fx->isTextElement())
                    applyFxProgramElement (*fx, rig.units);

    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParameterInfo& row = *getParameterInfo (i);
        const float v = rig.engine.getParameter (i);
        check (std::isfinite (v) && v >= row.minValue && v <= row.maxValue);
    }
    for (const auto& unit : rig.units)
        for (int j = 0; j < unit->getNumParameters(); ++j)
        {
            const ParameterInfo& row = *unit->getParameterInfo (j);
            const float v = unit->getParameter (j);
            check (std::isfinite (v) && v >= row.minValue && v <= row.maxValue);
        }
    const double tune = rig.engine.getMasterTuneHz();
    check (tune >= 435.0 && tune <= 445.0);

    // What is accepted is written back as a block that reads to the same document.
    auto program = makeProgramElement (rig.engine, rig.units);
    hoststate::appendSettingElements (*program, {});
    juce::MemoryBlock block;
    hoststate::writeBlock (*program, block);
    const auto again = hoststate::readBlock (block.getData(), (int)block.getSize());
    check (again != nullptr && again->isEquivalentTo (program.get(), false));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Rig rig;
    if (size > (1u << 24))
        return 0;
    // The bytes as a block, and the bytes as the text of a well-formed block, so that mutations
    // reach the XML and the settings without having to keep the length field right.
    restore (rig, data, size);
    std::vector<uint8_t> wrapped = {'V', 'C', '2', '!'};
    for (int shift = 0; shift < 32; shift += 8)
        wrapped.push_back ((uint8_t)(size >> shift));
    wrapped.insert (wrapped.end(), data, data + size);
    wrapped.push_back (0);
    restore (rig, wrapped.data(), wrapped.size());
    return 0;
}

// zel_factorybank_gen: writes the factory bank "FactoryPresets.xml" from the recipes.
//
//   zel_factorybank_gen <out.xml>     the bank: root Programs, 128 program elements
//   zel_factorybank_gen --list        the program numbers, families and names
//
// Each program goes through the engine's program record and XML (all 200 rows), the five effect
// units (every parameter, in the units' own text form) and the processor's program element and
// digest code, so the file is what the processor would store for the same sounds.
#include "FactoryPatch.h"
#include "FactoryRecipes.h"

#include "effects/NxfxCore.h"
#include "engine/ZelCore.h"
#include "platform/AtomicFile.h"
#include "processor/PatchDigest.h"
#include "processor/ProgramElement.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
std::unique_ptr<juce::XmlElement> makeProgram (const factory::Patch& patch)
{
    ZelCore engine;
    ProgramRecord record = engine.getProgram();
    for (int i = 0; i < kNumParameters; ++i)
        record.values[i] = patch.values[(size_t)i];
    record.name = patch.name;
    record.author = "KORVANTE";
    record.comment = "Factory Preset";
    record.patchMD5.clear();
    engine.setProgramValues (record);

    auto units = makeFxChain();
    for (int u = 0; u < factory::numFxUnits; ++u)
    {
        NxfxCore& unit = *units[(size_t)u];
        for (int p = 0; p < unit.getNumParameters(); ++p)
        {
            const float v = patch.fx[(size_t)u][(size_t)p];
            unit.setParameter (p, std::isnan (v) ? unit.getParameterInfo (p)->defaultValue : v, 0);
        }
    }

    auto program = makeProgramElement (engine, units);
    if (updatePatchMd5 (*program).isEmpty())
        return nullptr;
    return program;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zel_factorybank_gen <out.xml> | --list\n");
        return 2;
    }

    const auto& recipes = factory::recipes();
    if (recipes.size() != 128)
    {
        std::fprintf (stderr, "zel_factorybank_gen: %zu recipes, the bank holds 128\n", recipes.size());
        return 1;
    }

    const juce::String arg (argv[1]);
    if (arg == "--list")
    {
        for (size_t i = 0; i < recipes.size(); ++i)
            std::printf ("%03d  %-14s %s\n", (int)i, recipes[i].family, recipes[i].name);
        return 0;
    }

    std::set<std::string> names;
    juce::XmlElement bank ("Programs");
    for (const auto& recipe : recipes)
    {
        factory::Patch patch;
        patch.name = recipe.name;
        recipe.build (patch);
        if (!names.insert (patch.name).second)
        {
            std::fprintf (stderr, "zel_factorybank_gen: two programs are named \"%s\"\n", recipe.name);
            return 1;
        }
        auto program = makeProgram (patch);
        if (program == nullptr)
        {
            std::fprintf (stderr, "zel_factorybank_gen: no digest for \"%s\"\n", recipe.name);
            return 1;
        }
        bank.addChildElement (program.release());
    }

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    out.getParentDirectory().createDirectory();
    std::string error;
    if (!platform::writeFileAtomically (out.getFullPathName().toStdString(),
                                        programElementToText (bank).toStdString(), &error))
    {
        std::fprintf (stderr, "zel_factorybank_gen: cannot write %s (%s)\n",
                      out.getFullPathName().toRawUTF8(), error.c_str());
        return 1;
    }
    return 0;
}

// Fuzz target: bytes as a bank file, read, every program completed and digested as a bank load does.
#include "effects/NxfxCore.h"
#include "processor/BankFile.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"

#include <cstdint>
#include <vector>

namespace
{
const std::vector<std::unique_ptr<NxfxCore>>& units()
{
    static const auto list = makeFxChain();
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto result = bankfile::parse (data, size);
    if (result.bank == nullptr)
        return 0;
    for (auto* program : result.bank->getChildIterator())
    {
        const juce::String before = computePatchMd5 (*program);
        juce::XmlElement copy (*program);
        migrateProgramXml (copy, units());
        if (computePatchMd5 (copy) != before)
            updatePatchMd5 (copy);
        isProgramElement (copy);
    }
    return 0;
}

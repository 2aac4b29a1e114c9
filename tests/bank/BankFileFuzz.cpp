// Fuzz target: bytes as a bank file, read, every program completed and digested as a bank load does.
#include "effects/ZelChorus.h"
#include "effects/ZelDelay.h"
#include "effects/ZelPhaser.h"
#include "effects/ZelReverb.h"
#include "processor/BankFile.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"

#include <cstdint>
#include <vector>

namespace
{
const std::vector<std::unique_ptr<NxfxCore>>& units()
{
    static const auto list = []
    {
        std::vector<std::unique_ptr<NxfxCore>> u;
        u.push_back (std::make_unique<ZelPhaser>());
        u.push_back (std::make_unique<ZelChorus>());
        u.push_back (std::make_unique<ZelDelay>());
        u.push_back (std::make_unique<ZelDelay>());
        u.push_back (std::make_unique<ZelReverb>());
        u[2]->setName ("ZEL Delay1");
        u[3]->setName ("ZEL Delay2");
        return u;
    }();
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

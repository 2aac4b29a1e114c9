/*
 * Supplies inert defaults, so a provider without a blocking upload or a cache need not override
 * these methods.
 */
#include "nxjuce/cloud/NxCloudStorageProvider.h"

namespace nxjuce
{
bool NxCloudStorageProvider::uploadFileSync (const juce::String&, const juce::MemoryBlock&)
{
    return false;
}

void NxCloudStorageProvider::setLocalCacheProvider (std::shared_ptr<NxCloudStorageProvider>) {}

bool NxCloudStorageProvider::hasLocalCacheProvider()
{
    return false;
}
} // namespace nxjuce

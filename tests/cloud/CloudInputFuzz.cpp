// libFuzzer target for what reaches the cloud layer from outside: token responses from a server
// and document paths from callers and servers. A resolved document never lies outside its root.
#include "nxjuce/cloud/NxGoogleDriveProvider.h"
#include "nxjuce/cloud/NxLocalStorageProvider.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 ((const char*)data, (int)size);

    static const auto root =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz-root");
    static const auto local = std::make_shared<nxjuce::NxLocalStorageProvider> (root);
    if (const auto file = local->getDocumentFile (text))
        if (*file != root && !file->isAChildOf (root))
            std::abort();

    static const auto drive = std::make_shared<nxjuce::NxGoogleDriveProvider> ("id", "secret");
    drive->handleTokenResponse (text, [] (bool, juce::String) {});
    return 0;
}

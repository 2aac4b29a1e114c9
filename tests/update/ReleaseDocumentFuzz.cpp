// Fuzzes what the update check does with a reply from the release service, its bytes handed over
// as they arrive: the document reader, the version comparison on the version it found, and the
// check of the page address it would open.
// Any input must be read without a crash, and a page the launcher accepts must be plain https text.
#include "platform/LinkLauncher.h"
#include "processor/ZelUpdateService.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ReleaseInfo info;
    if (parseReleaseDocument (data, size, info))
    {
        (void)isNewerRelease (installedReleaseVersion(), info.version);
        (void)isNewerRelease (info.version, info.version);
    }
    for (const auto& page : {info.productPageUrl, info.downloadPageUrl})
    {
        const auto text = page.toStdString();
        if (platform::isOpenableLink (text))
        {
            for (const char c : text)
                if ((unsigned char)c <= ' ' || (unsigned char)c >= 0x7f || c == '"' || c == '\\' || c == '`')
                    std::abort();
            if (!page.startsWithIgnoreCase ("https://"))
                std::abort();
        }
    }
    return 0;
}

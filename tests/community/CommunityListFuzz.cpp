// libFuzzer target: a list reply from the server, as the bytes arrive, through the checks of the
// reply, the parse, the filter, the sort and the checks of the texts that end up in request
// addresses.
#include "processor/ZelCommunityClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    community::Reply reply;
    reply.outcome = community::Reply::Outcome::complete;
    reply.status = 200;
    reply.body.append (data, size); // exactly the reply's bytes, as the transport keeps them
    const auto text = ZelCommunityClient::listReplyText (reply);
    juce::Array<PatchData> patches, shown;
    ZelCommunityClient::parsePatchArray (text, patches);
    ZelCommunityClient::filterPatches (patches, text.substring (0, 3), shown);
    for (const char* column : {"programName", "authorName", "comment", "uploadDate"})
        ZelCommunityClient::sortPatches (shown, column, column[0] == 'p');
    for (const auto& p : patches)
    {
        const auto segment = community::escapePathSegment (p.uuid);
        if (segment.containsAnyOf ("/?#.\\ ") || community::hasControlCharacters (segment))
            __builtin_trap();
        if (community::isSafeStoragePath (p.s3Path) &&
            (p.s3Path.contains ("..") || p.s3Path.startsWithChar ('/')))
            __builtin_trap();
    }
    return 0;
}

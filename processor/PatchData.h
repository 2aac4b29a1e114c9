#pragma once
// One program shared on the community service, as the list reply describes it. A plain value:
// copying it copies the nine texts.
#include <juce_core/juce_core.h>

struct PatchData
{
    juce::String programName; // program name
    juce::String authorName;  // author name as uploaded
    juce::String tripKeyMD5;  // MD5 (hex) of the uploader's trip key: the uploader's identity
    juce::String comment;     // program comment
    juce::String uuid;        // the patch's identifier on the service; the key of a deletion
    juce::String uploadDate;  // upload time, ISO 8601 text
    juce::String patchMD5;    // the program's sound digest
    juce::String s3Path;      // path of the program body on the file host, relative to its base
    juce::String programData; // the program's XML text; empty until downloaded
};

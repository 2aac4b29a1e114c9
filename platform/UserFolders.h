#pragma once
// The folders of the bank file, the user presets and the other per-user files, as framework files:
//   application data folder: the per-user application data folder (platform::appDataFolder)
//   application folder:      application data folder + "ZEL" (made when missing)
//   sound folder:            documents folder + "ZEL" + "Sounds" (each level made when missing)
// A folder that cannot be determined gives an empty file (or URL); a folder that cannot be made is
// still returned, so the file operations that follow fail and report it. Message thread.
#include <juce_core/juce_core.h>

/** The per-user application data folder, or an empty juce::File when it cannot be determined. */
juce::File getAppDataFolder();

/** The local application folder (application data + "ZEL") as a file URL, made when missing; an
    empty URL when the application data folder cannot be determined. */
juce::URL getAppFolder();

/** Documents + "ZEL" + "Sounds", each level made when missing; an empty juce::File when the
    documents folder cannot be determined. */
juce::File getUserSoundsFolder();

/** Once per process: removes the temporary files that killed writes left in the per-user folders
    below application data ("ZEL", "KORVANTE", "KORVANTE/CloudDoc", "ZEL3"), with
    platform::removeStaleTemporaryFiles (the atomic writer's and the wave cache writer's). */
void removeStaleTemporaryFilesOnce();

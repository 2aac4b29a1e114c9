#pragma once
// A settings file of named text values, in the framework's XML property-file format
// (<PROPERTIES><VALUE name=".." val=".."/>...</PROPERTIES>), that is written atomically
// (platform::writeFileAtomically) some time after the last change, or at once on request.
//
// A missing file gives an empty set; an existing file that cannot be read (not a regular file,
// larger than settingsXmlLimits allow, or text the safe reader refuses) gives an empty set too
// and is kept aside (platform/KeptAside.h) before the first save replaces it. A save that fails is
// reported once on the log, with the file's path and the reason, never with its values, and to
// onSaveFailed; it is tried again at the next change or save.
//
// Message thread: the delayed save runs on a framework timer.
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace platform
{
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    struct Options
    {
        int millisecondsBeforeSaving = 3000; // 0 saves at every change, negative never on its own
        bool ignoreCaseOfKeyNames = false;
    };

    enum class LoadResult
    {
        missing,
        loaded,
        unreadable
    };

    SettingsFile (juce::File file, Options options);

    /** Saves if there are unsaved changes. */
    ~SettingsFile() override;

    /** Writes the file when there are unsaved changes; true when nothing is left unsaved. */
    bool saveIfNeeded();

    /** Writes the file now; the folder is created when missing. */
    bool save();

    bool needsToBeSaved() const;

    /** Called (message thread) once when a save fails, with the reason, and again only after a
        save has succeeded in between. */
    std::function<void (const juce::String& reason)> onSaveFailed;
    LoadResult getLoadResult() const noexcept { return loadResult; }
    const juce::File& getFile() const noexcept { return file; }

    /** The XML text a save writes. */
    juce::String toText() const;

private:
    void propertyChanged() override;
    void timerCallback() override;
    void load();

    const juce::File file;
    const Options options;
    LoadResult loadResult = LoadResult::missing;
    bool needsWriting = false;
    bool unreadableKept = false;
    bool failureReported = false;
};
} // namespace platform

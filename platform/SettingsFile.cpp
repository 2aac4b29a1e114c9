/*
 * Keeps a property set in step with one XML file. The constructor fills the set once through
 * load(); after that a change reaches propertyChanged(), which marks the set dirty and then saves
 * at once, starts the delay timer or leaves the save to the caller. Timer, destructor and direct
 * calls end in save(), which rewrites the whole file from toText(). needsWriting, guarded by the
 * set's lock, carries the dirty state between them, and loadResult tells save() whether the file
 * on disk has to be moved aside first.
 */
#include "platform/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/SafeXml.h"
#include "platform/KeptAside.h"

namespace platform
{
namespace
{
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

SettingsFile::SettingsFile (juce::File f, Options o)
    : juce::PropertySet (o.ignoreCaseOfKeyNames), file (std::move (f)), options (o)
{
    load();
}

SettingsFile::~SettingsFile()
{
    // The timer stops first so that no callback arrives during destruction; the save then covers a
    // change whose delay had not run out.
    stopTimer();
    saveIfNeeded();
}

void SettingsFile::load()
{
    if (!file.exists())
    {
        loadResult = LoadResult::missing;
        return;
    }
    // Through the safe reader: a regular file within the bound, text the framework's parser can
    // take (a damaged file could otherwise hang it, or a FIFO in its place block the start).
    auto root = parseOutsideXmlFile (file, settingsXmlLimits);
    if (root == nullptr || !root->hasTagName (fileTag))
    {
        loadResult = LoadResult::unreadable;
        return;
    }
    // Values go straight into the underlying array, not through setValue(), so propertyChanged()
    // is not called and a fresh load leaves nothing to save. When a name occurs twice, the later
    // value wins.
    auto& values = getAllProperties();
    for (auto* e : root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;
        // The framework's writer stores a value that parses as XML as a child element.
        values.set (name, e->getFirstChildElement() != nullptr
                              ? e->getFirstChildElement()->toString (
                                    juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : e->getStringAttribute (valueAttribute));
    }
    loadResult = LoadResult::loaded;
}

juce::String SettingsFile::toText() const
{
    juce::XmlElement root (fileTag);
    const juce::ScopedLock sl (getLock());
    const auto& values = const_cast<SettingsFile*> (this)->getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }
    return root.toString();
}

bool SettingsFile::save()
{
    stopTimer();
    if (file == juce::File())
        return false;

    // Returns false so that each failing step can return its result directly. The flag is set
    // before the callback runs, so a callback that saves again does not cause a second report.
    const auto report = [this] (const juce::String& reason)
    {
        if (!failureReported)
        {
            failureReported = true;
            juce::Logger::writeToLog ("Settings file " + file.getFullPathName() +
                                      " could not be saved: " + reason);
            if (onSaveFailed)
                onSaveFailed (reason);
        }
        return false;
    };

    if (!file.getParentDirectory().createDirectory())
        return report ("cannot create its folder");

    // loadResult stays unreadable for the object's lifetime, so unreadableKept is what stops a
    // second save from moving away the good file the first one wrote. If the move fails, nothing
    // is written and the old file stays in place.
    if (loadResult == LoadResult::unreadable && !unreadableKept && file.exists())
    {
        if (moveAside (file) == juce::File())
            return report ("the unreadable file could not be kept aside");
        unreadableKept = true;
    }

    std::string error;
    if (!writeFileAtomically (file.getFullPathName().toStdString(), toText().toStdString(), &error))
        return report (juce::String (error));

    const juce::ScopedLock sl (getLock());
    needsWriting = false;
    failureReported = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    return !needsToBeSaved() || save();
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return needsWriting;
}

void SettingsFile::propertyChanged()
{
    {
        const juce::ScopedLock sl (getLock());
        needsWriting = true;
    }
    // Starting a running timer restarts its countdown: with 3000 ms, changes at 0 s and 2 s give
    // one save at about 5 s.
    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        save();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
}
} // namespace platform

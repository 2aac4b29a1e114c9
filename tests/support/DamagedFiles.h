#pragma once
// The ways a user file is found damaged, as one table that the tests of each user file (the
// application's settings, the user settings, the bank) run through: each case puts its damage at
// the file's path and says what must survive of it.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zeltest
{
enum class Damage
{
    truncated,             // the first half of a good file
    binaryGarbage,         // bytes of a picture
    deepNesting,           // 200000 levels: the framework's parser would overflow its stack
    processingInstruction, // followed by text inside an element: the framework's parser loops
    invalidUtf8,           // a good file with bytes that are not UTF-8 in one value
    empty,                 // no bytes at all
    folder,                // a folder (holding a file) where the file should be
    unreachable,           // the file's folder is a regular file: nothing can be read or made there
    unreadable,            // no read permission (root reads everything: skipped then)
    symlinkToDamage,       // a symbolic link to a truncated file in another folder
    fifo,                  // a FIFO in the file's place: no file of ours, never opened nor moved
    linkToDevice,          // a link to a device node (made with mknod beside the folder; root only)
};

struct DamageCase
{
    const char* name;
    Damage damage;
};

inline constexpr DamageCase damageCases[] = {
    {"truncated", Damage::truncated},
    {"binary garbage", Damage::binaryGarbage},
    {"deep nesting", Damage::deepNesting},
    {"processing instruction", Damage::processingInstruction},
    {"invalid UTF-8", Damage::invalidUtf8},
    {"empty", Damage::empty},
    {"a folder in its place", Damage::folder},
    {"below a regular file", Damage::unreachable},
    {"unreadable permissions", Damage::unreadable},
    {"symbolic link to a damaged file", Damage::symlinkToDamage},
    {"a FIFO in its place", Damage::fifo},
    {"symbolic link to a device", Damage::linkToDevice},
};

/** The cases where a node that is no file of ours stands at the path (or a link leads to one). */
inline bool isNodeInTheWay (Damage d)
{
    return d == Damage::fifo || d == Damage::linkToDevice;
}

/** Runs row (a void callable taking the DamageCase) for every case of the table, each under its
    name: a fatal failure ends its own row only, so that one row's failures do not hide the next. */
template <typename Row> void forEachDamage (Row&& row)
{
    for (const auto& c : damageCases)
    {
        SCOPED_TRACE (c.name);
        row (c);
    }
}

/** What a case put in place. */
struct PlantedDamage
{
    juce::File file;        // the path the system uses (for unreachable: below the blocker)
    juce::File damagedFile; // what holds the damage: the file, the folder, or the link's target
    std::string bytes;      // the damaged bytes (a folder: the bytes of the file inside it)
    juce::File blocker;     // unreachable: the regular file in the folder's place
    std::string skipReason; // not empty: the case cannot be made here
};

/** Puts damage at file, whose good content is goodText (rootTag is its root element's tag). The
    folder of file is made when missing; anything already at file is removed first. */
inline PlantedDamage plantDamage (const juce::File& file, Damage damage, const std::string& goodText,
                                  const std::string& rootTag)
{
    PlantedDamage p;
    p.file = p.damagedFile = file;
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    const auto write = [] (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        // Not replaceWithData: given no bytes, it deletes the file.
        if (auto* out = std::fopen (f.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (bytes.data(), 1, bytes.size(), out);
            std::fclose (out);
        }
    };
    switch (damage)
    {
    case Damage::truncated:
        p.bytes = goodText.substr (0, goodText.size() / 2);
        break;
    case Damage::binaryGarbage:
    {
        static const char png[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe\x01\x02<<<&&";
        p.bytes = std::string (png, sizeof (png) - 1);
        break;
    }
    case Damage::deepNesting:
        p.bytes = "<" + rootTag + ">";
        for (int i = 0; i < 200000; ++i)
            p.bytes += "<a>";
        break;
    case Damage::processingInstruction:
        p.bytes = "<" + rootTag + "><VALUE name=\"x\"><?pi ?>text</VALUE></" + rootTag + ">";
        break;
    case Damage::invalidUtf8:
    {
        p.bytes = goodText;
        const auto at = p.bytes.find ("Someone");
        p.bytes.replace (at, 7, "Some\xff\xfe\xc3");
        break;
    }
    case Damage::empty:
        break;
    case Damage::folder:
        p.bytes = "a file inside the folder";
        write (file.getChildFile ("inside.txt"), p.bytes);
        return p;
    case Damage::unreachable:
        p.blocker = file.getParentDirectory();
        p.blocker.deleteRecursively();
        p.bytes = "a regular file where the folder should be";
        write (p.blocker, p.bytes);
        p.damagedFile = p.blocker;
        return p;
    case Damage::unreadable:
        if (::geteuid() == 0)
            p.skipReason = "running as root, which reads a file without read permission";
        p.bytes = goodText;
        write (file, p.bytes);
        file.setReadOnly (true);
        ::chmod (file.getFullPathName().toRawUTF8(), 0);
        return p;
    case Damage::fifo:
        if (::mkfifo (file.getFullPathName().toRawUTF8(), 0600) != 0)
            p.skipReason = "mkfifo failed";
        return p;
    case Damage::linkToDevice:
    {
        p.damagedFile =
            file.getParentDirectory().getSiblingFile ("linked-elsewhere").getChildFile ("null-device");
        p.damagedFile.getParentDirectory().deleteRecursively();
        p.damagedFile.getParentDirectory().createDirectory();
        if (::mknod (p.damagedFile.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) != 0)
            p.skipReason = "mknod is not permitted here";
        else
            p.damagedFile.createSymbolicLink (file, true);
        return p;
    }
    case Damage::symlinkToDamage:
        p.bytes = goodText.substr (0, goodText.size() / 2);
        p.damagedFile = file.getParentDirectory().getSiblingFile ("linked-elsewhere").getChildFile ("target.xml");
        p.damagedFile.getParentDirectory().deleteRecursively();
        write (p.damagedFile, p.bytes);
        p.damagedFile.createSymbolicLink (file, true);
        return p;
    }
    write (file, p.bytes);
    return p;
}

/** True when the case could not be made here; the row is then reported as skipped. */
inline bool skipped (const DamageCase& c, const PlantedDamage& planted)
{
    if (planted.skipReason.empty())
        return false;
    std::cout << "[ SKIPPED  ] " << c.name << ": " << planted.skipReason << "\n";
    return true;
}

/** Whatever was kept aside of planted: the files and folders next to what held the damage whose
    name starts with its name and a dot (the link itself does not count). */
inline juce::Array<juce::File> keptAside (const PlantedDamage& planted)
{
    return planted.damagedFile.getParentDirectory().findChildFiles (
        juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false,
        planted.damagedFile.getFileName() + ".*");
}

/** The bytes that were kept of planted in kept (a folder: those of the file inside it). */
inline std::string keptBytes (const juce::File& kept)
{
    juce::MemoryBlock block;
    if (!kept.isDirectory())
        ::chmod (kept.getFullPathName().toRawUTF8(), 0600); // the unreadable case keeps its mode
    (kept.isDirectory() ? kept.getChildFile ("inside.txt") : kept).loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}
/** Removes the node and link the fifo and linkToDevice cases planted (the framework's removal of a
    folder does not see nodes). */
inline void removeNode (const PlantedDamage& planted)
{
    ::unlink (planted.file.getFullPathName().toRawUTF8());
    ::unlink (planted.damagedFile.getFullPathName().toRawUTF8());
}

/** Whether the node that is no file of ours (planted by the fifo and linkToDevice cases) is still
    there with its type and device numbers, with nothing kept aside beside it. */
inline bool nodeAsPlanted (const PlantedDamage& planted)
{
    struct stat st
    {
    };
    return ::lstat (planted.damagedFile.getFullPathName().toRawUTF8(), &st) == 0 &&
           (S_ISFIFO (st.st_mode) || (S_ISCHR (st.st_mode) && st.st_rdev == makedev (1, 3))) &&
           keptAside (planted).isEmpty();
}

/** The node was left alone (nodeAsPlanted) and told is the one message, starting with toldPrefix,
    that names the file and says what stands in its place. */
inline ::testing::AssertionResult
leftAloneAndTold (const PlantedDamage& planted, const juce::StringArray& told, const juce::String& toldPrefix)
{
    if (!nodeAsPlanted (planted))
        return ::testing::AssertionFailure()
               << "the node did not stay as it was, or something was kept aside";
    if (told.size() != 1)
        return ::testing::AssertionFailure() << "told " << told.size() << " times:\n"
                                             << told.joinIntoString ("\n");
    if (!told[0].startsWith (toldPrefix) || !told[0].contains (planted.file.getFullPathName()) ||
        !told[0].contains ("stands in its place"))
        return ::testing::AssertionFailure() << "told \"" << told[0] << "\", not what is in the way";
    return ::testing::AssertionSuccess();
}

/** The damaged file was kept aside once, under a name of its own and with its bytes, and told is the one
    message, starting with toldPrefix, that says where it went. */
inline ::testing::AssertionResult keptAsideOnceAndTold (const juce::Array<juce::File>& kept,
                                                        const PlantedDamage& planted, const juce::StringArray& told,
                                                        const juce::String& toldPrefix)
{
    if (kept.size() != 1)
        return ::testing::AssertionFailure() << "kept aside " << kept.size() << " times, not once";
    if (!kept[0].getFileName().contains (".unreadable-"))
        return ::testing::AssertionFailure() << "not kept under a name of its own: " << kept[0].getFullPathName();
    if (keptBytes (kept[0]) != planted.bytes)
        return ::testing::AssertionFailure() << "the damaged bytes did not survive in " << kept[0].getFullPathName();
    if (told.size() != 1)
        return ::testing::AssertionFailure() << "told " << told.size() << " times:\n" << told.joinIntoString ("\n");
    if (!told[0].startsWith (toldPrefix) || !told[0].contains (kept[0].getFullPathName()))
        return ::testing::AssertionFailure() << "told \"" << told[0] << "\", not where the file went";
    return ::testing::AssertionSuccess();
}
} // namespace zeltest

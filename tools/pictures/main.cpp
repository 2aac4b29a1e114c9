// zel_pictures <output folder> --font=<ttf> <file name>...: draws each named picture as a PNG.
// Runs at build time without a display; exits non-zero when a name is unknown or a write fails.
#include "tools/pictures/Pictures.h"

#include <iostream>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Sets up JUCE for as long as main runs and shuts it down on each return path.
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 3)
    {
        std::cerr << "usage: zel_pictures <output folder> --font=<ttf> <file name>...\n";
        return 2;
    }
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!outDir.createDirectory())
    {
        std::cerr << "zel_pictures: cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    juce::Typeface::Ptr typeface;
    int failures = 0;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("--font="))
        {
            juce::MemoryBlock fontData;
            const juce::File fontFile (arg.fromFirstOccurrenceOf ("=", false, false));
            if (fontFile.loadFileAsData (fontData))
                typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
            if (typeface == nullptr)
            {
                std::cerr << "zel_pictures: cannot load the font " << fontFile.getFullPathName() << "\n";
                return 1;
            }
            continue;
        }
        if (typeface == nullptr)
        {
            std::cerr << "zel_pictures: --font must come before the picture names\n";
            return 2;
        }

        const juce::Image image = zelpictures::drawPicture (arg, typeface);
        if (!image.isValid())
        {
            // A bad name is counted and the loop goes on, so one run reports each of them; a font
            // that fails to load ends the run at once.
            std::cerr << "zel_pictures: no picture is called " << arg << "\n";
            ++failures;
            continue;
        }
        const juce::File target = outDir.getChildFile (arg);
        // The picture goes to a temporary file beside the target and replaces it once complete, so
        // a failed write leaves an existing picture as it was.
        juce::TemporaryFile temp (target);
        bool written = false;
        {
            // The inner scope closes the stream before the replacement, since Windows may refuse
            // to move a file that is still open.
            juce::FileOutputStream out (temp.getFile());
            written = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
            // The stream buffers its data, so the flush must come before the status check; a full
            // disk may show up only here.
            out.flush();
            written = written && !out.getStatus().failed();
        }
        if (!written || !temp.overwriteTargetFileWithTemporary())
        {
            std::cerr << "zel_pictures: cannot write " << target.getFullPathName() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

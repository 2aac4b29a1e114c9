// Harmonic counts, the DWGS harmonic table and the path and file helpers (no bank needed).
#include "engine/DwgsTable.h"
#include "engine/EnginePaths.h"
#include "engine/WaveBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
TEST (HarmonicCounts, At44100)
{
    WaveBank::computeHarmonicCounts (44100.0);
    // The counts fit half the rate divided by the note's frequency, rounded down: note 69 is 440
    // Hz, and 22050 / 440 = 50.1 gives 50. Note 191 lies far above 22050 Hz and still keeps one
    // harmonic.
    EXPECT_EQ (WaveBank::harmonicCounts[0], 2696u);
    EXPECT_EQ (WaveBank::harmonicCounts[69], 50u);
    EXPECT_EQ (WaveBank::harmonicCounts[191], 1u);
    EXPECT_EQ (WaveBank::distinctCount, 104);
    for (int n = 1; n < WaveBank::numNotes; ++n)
        ASSERT_LE (WaveBank::harmonicCounts[n], WaveBank::harmonicCounts[n - 1]) << n;
    ASSERT_TRUE (WaveBank::allocateWaveTables());
    EXPECT_EQ (WaveBank::tableCount, 6137);
    // 6137 tables of 8192 floats at 4 bytes each.
    EXPECT_EQ (WaveBank::bufferBytes(), 201097216u);
    EXPECT_EQ (WaveBank::triangleSection - WaveBank::sawSection, 104 * 8192);
    EXPECT_EQ (WaveBank::sineTable - WaveBank::sawSection, 208 * 8192);
    // Pointer differences count floats, not bytes. Ahead of this section lie 104 saw tables, 104
    // triangle tables and one sine, 209 in all; the other 5928 of the 6137 are 57 times 104.
    EXPECT_EQ (WaveBank::additiveSection - WaveBank::sawSection, 209 * 8192);
    // Allocation is a no-op while the bank exists.
    float* buffer = WaveBank::sampleBuffer;
    EXPECT_TRUE (WaveBank::allocateWaveTables());
    EXPECT_EQ (WaveBank::sampleBuffer, buffer);
    // Counts and tables are static members, so whatever stays allocated here would be seen by the
    // cases that run after this one.
    WaveBank::releaseWaveTables();
    WaveBank::freeHarmonicCounts();
    EXPECT_EQ (WaveBank::sampleBuffer, nullptr);
    EXPECT_EQ (WaveBank::harmonicCounts, nullptr);
}

TEST (HarmonicCounts, OtherRatesAndBadRates)
{
    struct Case
    {
        double rate;
        uint32_t h0, h69;
    };
    // Zero, NaN and a negative rate must all end at one harmonic. NaN compares false with every
    // number, so it needs its own case: an ordinary range check can let it through.
    for (const Case c : {Case{48000.0, 2935, 54}, Case{96000.0, 5870, 109}, Case{0.0, 1, 1},
                         Case{std::nan (""), 1, 1}, Case{-44100.0, 1, 1}})
    {
        SCOPED_TRACE (c.rate);
        WaveBank::computeHarmonicCounts (c.rate);
        EXPECT_EQ (WaveBank::harmonicCounts[0], c.h0);
        EXPECT_EQ (WaveBank::harmonicCounts[69], c.h69);
        EXPECT_GE (WaveBank::distinctCount, 1);
    }
    WaveBank::freeHarmonicCounts();
}

TEST (DwgsTable, KeepsTheListedRowsAndHasTheDocumentedShape)
{
    struct Row
    {
        int wave, h;
        float sine, cosine;
    };
    for (const Row r : {Row{0, 1, 0.0421321f, 0.120249f}, Row{0, 2, 0.0808796f, 0.0720319f},
                        Row{0, 3, 0.0755774f, 0.00275755f}, Row{0, 4, 0.114456f, 0.0606377f},
                        Row{1, 1, 0.376301f, -0.273796f}, Row{1, 2, 0.00689963f, -0.00603598f},
                        Row{1, 3, 0.185448f, -0.00420303f}, Row{2, 1, 0.537937f, 0.202652f}})
    {
        const DwgsHarmonic got = dwgsHarmonic (r.wave, r.h);
        EXPECT_EQ (got.harmonic, r.h);
        // The comparison is exact, so each literal must round to the very float that the table
        // holds.
        EXPECT_EQ (got.sineAmplitude, r.sine) << r.wave << "/" << r.h;
        EXPECT_EQ (got.cosineAmplitude, r.cosine) << r.wave << "/" << r.h;
    }
    EXPECT_EQ (dwgsTableBytes, 5603328u);
    for (int w = 0; w < dwgsWaveCount; ++w)
    {
        double sum = 0;
        int nonZero = 0;
        for (int h = 0; h < dwgsRowsPerWave; ++h)
        {
            const DwgsHarmonic row = dwgsHarmonic (w, h);
            ASSERT_EQ (row.harmonic, h);
            ASSERT_TRUE (std::isfinite (row.sineAmplitude) && std::isfinite (row.cosineAmplitude));
            // A table of 8192 samples can hold harmonics below 4096 only: row 0 would be a
            // constant offset, and 4096 is half the table's length.
            if (h == 0 || h >= 4096)
            {
                ASSERT_EQ (row.sineAmplitude, 0.0f) << w << "/" << h;
                ASSERT_EQ (row.cosineAmplitude, 0.0f) << w << "/" << h;
            }
            // A sine and a cosine of one harmonic add up to a peak of hypot (sine, cosine); for
            // wave 0, harmonic 1 that is about 0.127. The sum of these peaks limits the wave
            // whatever the phases, and leaving out upper harmonics can only lower it.
            sum += std::hypot ((double)row.sineAmplitude, (double)row.cosineAmplitude);
            nonZero += row.sineAmplitude != 0.0f || row.cosineAmplitude != 0.0f;
        }
        // The bound that keeps every table of the wave below full scale at any rate.
        EXPECT_LE (sum, 0.9501) << "wave " << w;
        // The lower bound catches a wave that is empty or scaled far too low, which the upper
        // bound would let pass.
        EXPECT_GT (sum, 0.9) << "wave " << w;
        EXPECT_GT (nonZero, 1000) << "wave " << w; // the steepest roll-offs underflow to 0 at the top
    }
    // The waves differ from each other.
    EXPECT_NE (dwgsHarmonic (10, 5).sineAmplitude, dwgsHarmonic (11, 5).sineAmplitude);
}

TEST (EnginePaths, AppDataPathFollowsTheFolderAndFailsRatherThanTruncate)
{
    const std::string config = std::getenv ("XDG_CONFIG_HOME");
    char path[maxPathLength];
    // The result is the length without the terminating zero: the slash and three letters add 4.
    EXPECT_EQ (getAppDataPath (path, "ZEL"), config.size() + 4);
    EXPECT_EQ (std::string (path), config + "/ZEL");
    EXPECT_EQ (getAppDataPath (path, nullptr), config.size());

    // Folder, slash and this name make exactly maxPathLength characters, which leaves no room for
    // the terminating zero. With one letter less, below, the path fills the buffer to its last
    // byte.
    const std::string longName (maxPathLength - config.size() - 1, 'n'); // one character too many
    std::strcpy (path, "unchanged");
    EXPECT_EQ (getAppDataPath (path, longName.c_str()), 0u);
    EXPECT_STREQ (path, "unchanged");
    EXPECT_EQ (getAppDataPath (path, longName.substr (1).c_str()), maxPathLength - 1);
}

TEST (EnginePaths, AppendPathComponent)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* result; // null: fails
    };
    // A slash already at the end is not doubled. An empty path fails even with a good name, so the
    // result cannot become a path from the root.
    for (const Case c : {Case{"/a", "b", "/a/b"}, Case{"/a/", "b", "/a/b"}, Case{"", "b", nullptr},
                         Case{"/a", nullptr, nullptr}})
    {
        char buffer[maxPathLength];
        std::strcpy (buffer, c.path);
        const size_t n = appendPathComponent (buffer, c.name);
        if (c.result == nullptr)
            EXPECT_EQ (n, 0u) << c.path;
        else
        {
            EXPECT_STREQ (buffer, c.result);
            EXPECT_EQ (n, std::strlen (c.result));
        }
    }
    EXPECT_EQ (appendPathComponent (nullptr, "x"), 0u);
    char buffer[maxPathLength];
    // With a maxPathLength of 260 the base has 257 characters: "/xy" makes 260 and leaves no room
    // for the end, while "/x" makes 259 and just fits.
    const std::string base (maxPathLength - 3, 'p');
    std::strcpy (buffer, base.c_str());
    EXPECT_EQ (appendPathComponent (buffer, "xy"), 0u); // would need 260 characters and the end
    // The failed append must leave the base whole, as the next call appends to the same buffer.
    EXPECT_EQ (std::string (buffer), base);
    EXPECT_EQ (appendPathComponent (buffer, "x"), maxPathLength - 1);
}

TEST (EnginePaths, CreateDirectoriesAndOpen)
{
    const std::string root = std::string (std::getenv ("HOME")) + "/made";
    createDirectories ((root + "/one/two").c_str());
    struct stat st
    {
    };
    ASSERT_EQ (::stat ((root + "/one/two").c_str(), &st), 0);
    EXPECT_TRUE (S_ISDIR (st.st_mode));
    createDirectories ((root + "/one/two").c_str()); // existing: no harm
    createDirectories ("");
    createDirectories (nullptr);

    // The escapes spell the UTF-8 bytes of the name used in the fopen below, so both name one file
    // only if this source is read as UTF-8. If that fopen fails, the null check after openFileUtf8
    // reports it.
    const std::string utf8Name = root + "/one/two/\xc3\xa9t\xc3\xa9.dat";
    if (FILE* out = std::fopen ((root + "/one/two/été.dat").c_str(), "wb"))
    {
        std::fputs ("bytes", out);
        std::fclose (out);
    }
    FILE* f = openFileUtf8 (utf8Name.c_str(), "rb");
    ASSERT_NE (f, nullptr);
    char bytes[8] = {};
    // Eight bytes are asked for and five come back, as fputs writes no terminating zero.
    EXPECT_EQ (std::fread (bytes, 1, sizeof bytes, f), 5u);
    std::fclose (f);
    EXPECT_EQ (openFileUtf8 (utf8Name.c_str(), "wb"), nullptr)
        << "reads only: writes go through the atomic writer";
    EXPECT_EQ (openFileUtf8 (utf8Name.c_str(), "r+b"), nullptr);
    EXPECT_EQ (openFileUtf8 ((root + "/" + std::string (300, 'x')).c_str(), "rb"), nullptr);
    // The mode begins like a valid one, so a check of its first characters alone would accept it.
    EXPECT_EQ (openFileUtf8 (utf8Name.c_str(), "rbrbrbrbrbrbrbrbrb"), nullptr);
    EXPECT_EQ (openFileUtf8 (nullptr, "rb"), nullptr);
    // Nothing but a regular file is opened: a FIFO would block the open for good, a folder or a
    // device is no cache.
    const std::string fifo = root + "/fifo";
    // mkfifo fails if the name already exists, so this case needs a home without a FIFO left by an
    // earlier run.
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    for (const std::string& notAFile : {fifo, root + "/one", std::string ("/dev/zero")})
        EXPECT_EQ (openFileUtf8 (notAFile.c_str(), "rb"), nullptr) << notAFile;
}

TEST (EnginePaths, FormatStatusAndCompare)
{
    char small[8];
    EXPECT_EQ (formatText (small, sizeof small, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ (small, "12-ab");
    // Text that does not fit gives -1, unlike snprintf, which would return the full length of 13.
    EXPECT_EQ (formatText (small, sizeof small, "%s", "too long text"), -1);

    const std::string longText (400, 's');
    // A status text is cut to 255 characters, where the path helpers above refuse what is too
    // long.
    EXPECT_EQ (std::strlen (setWaveStatusText (longText.c_str())), 255u);
    EXPECT_STREQ (setWaveStatusText ("Loading from cache..."), "Loading from cache...");
    EXPECT_STREQ (WaveBank::waveStatusText, "Loading from cache...");

    EXPECT_EQ (compareTextNoCase ("WaveCache", "wavecache"), 0);
    // By plain character codes 'a' comes after 'A' and the result would be positive; with case
    // ignored, c against D decides.
    EXPECT_LT (compareTextNoCase ("abc", "ABD"), 0);
    EXPECT_GT (compareTextNoCase ("b", "A"), 0);
}
} // namespace

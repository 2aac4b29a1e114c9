// The factory bank: every program is complete, reads back through the processor with the digest it
// carries, and sounds: one held note with full breath is audible, finite, not clipped and differs
// from its neighbours in level or spectrum.
#include "BankTestUtil.h"

#include "../processor/ProcessorTestUtil.h"
#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "processor/PatchDigest.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <set>

using namespace banktest;

namespace
{
constexpr int numBands = 16; // half-octave bands from 62.5 Hz
constexpr int fftSize = 8192;

/** Level (dB) and spectral shape (band levels in dB relative to the whole) of x. */
struct Fingerprint
{
    double levelDb = 0;
    std::array<double, numBands> shape{};

    double distance (const Fingerprint& o) const
    {
        double sum = 0;
        for (int b = 0; b < numBands; ++b)
            sum += (shape[b] - o.shape[b]) * (shape[b] - o.shape[b]);
        return std::sqrt (sum / numBands) + std::abs (levelDb - o.levelDb);
    }
};

Fingerprint fingerprintOf (const std::vector<float>& x, double rate)
{
    std::array<double, numBands> energy{};
    int windows = 0;
    for (size_t start = 0; start + fftSize <= x.size(); start += fftSize, ++windows)
    {
        std::vector<std::complex<double>> a (fftSize);
        for (int i = 0; i < fftSize; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftSize);
            a[(size_t)i] = x[start + (size_t)i] * hann;
        }
        zeltest::fft (a);
        for (int k = 1; k < fftSize / 2; ++k)
        {
            const double hz = k * rate / fftSize;
            const int band = (int)std::floor (2.0 * std::log2 (hz / 62.5));
            if (band >= 0 && band < numBands)
                energy[(size_t)band] += std::norm (a[(size_t)k]);
        }
    }
    double total = 1e-30;
    for (double e : energy)
        total += e;
    Fingerprint f;
    for (int b = 0; b < numBands; ++b)
        f.shape[(size_t)b] = std::max (10.0 * std::log10 (energy[(size_t)b] / total + 1e-12), -60.0);
    f.levelDb = 20.0 * std::log10 (proctest::rms (x.data(), x.size()) + 1e-12);
    return f;
}
/** One note (60, velocity 100) held for the given blocks with breath (controller 2) at breath,
    from a freshly prepared processor, then released. */
void renderNote (ZelAudioProcessor& p, int breath, int blocks, std::vector<float>& left,
                 std::vector<float>& right)
{
    p.prepareToPlay (proctest::sampleRate, proctest::blockSize); // no tail of what played before
    juce::AudioBuffer<float> buffer (2, proctest::blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        auto midi = b == 0 ? proctest::makeMidi ({{0, 0xb0, 2, (uint8_t)breath}, {0, 0x90, 60, 100}})
                           : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + proctest::blockSize);
        right.insert (right.end(), buffer.getReadPointer (1),
                      buffer.getReadPointer (1) + proctest::blockSize);
    }
    auto end = proctest::makeMidi ({{0, 0x80, 60, 0}});
    buffer.clear();
    p.processBlock (buffer, end);
}

/** RMS of the loudest 50 ms: plucked and struck programs decay, held ones stay. */
double loudestWindow (const std::vector<float>& x)
{
    const size_t window = (size_t)(0.05 * proctest::sampleRate);
    double level = 0;
    for (size_t start = 0; start + window <= x.size(); start += window / 2)
        level = std::max (level, proctest::rms (x.data() + start, window));
    return level;
}
} // namespace

TEST (FactoryBank, EveryProgramIsCompleteAndCarriesItsOwnDigest)
{
    auto bank = factoryBank();
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->getTagName(), "Programs");
    ASSERT_EQ (bank->getNumChildElements(), 128);

    auto p = proctest::makeProcessor (false);
    p->loadUserBank (false); // start-up: the first start makes the bank from the factory programs
    std::set<juce::String> names;
    for (int k = 0; k < 128; ++k)
    {
        auto& program = *bank->getChildElement (k);
        const juce::String name = getProgramElementText (program, "Name");
        SCOPED_TRACE (name.toStdString());
        EXPECT_TRUE (names.insert (name).second) << "names are unique";
        EXPECT_EQ (getProgramElementText (program, "Author"), "KORVANTE");
        EXPECT_EQ (getProgramElementText (program, "Comment"), "Factory Preset");

        auto* params = synthParameters (program);
        ASSERT_NE (params, nullptr);
        ASSERT_EQ (params->getNumChildElements(), kNumParameters);
        for (int i = 0; i < kNumParameters; ++i)
            EXPECT_EQ (params->getChildElement (i)->getTagName(), getParameterInfo (i)->id);
        for (int slot = 0; slot < 5; ++slot)
        {
            auto* fx = fxElement (program, slot);
            ASSERT_NE (fx, nullptr);
            const NxfxCore& unit = *p->getFxUnit (slot);
            EXPECT_EQ (getChildElementText (*fx, "FxName"), juce::String (unit.getName()));
            EXPECT_EQ (fx->getChildByName ("Parameters")->getNumChildElements(), unit.getNumParameters());
        }

        const juce::String digest = getPatchMd5 (program);
        EXPECT_EQ (digest.length(), 32);
        EXPECT_EQ (digest, computePatchMd5 (program));
        juce::XmlElement copy (program);
        EXPECT_EQ (updatePatchMd5 (copy), digest);

        // Loaded by the processor, the program gives back the same sound.
        ASSERT_EQ (p->getNumPrograms(), 128);
        p->setCurrentProgram (k);
        EXPECT_EQ (computePatchMd5 (*p->createCurrentProgramXml()), digest);
    }
}

TEST (FactoryBank, EveryProgramSoundsWithBreathAndDiffersFromItsNeighbours)
{
    auto p = proctest::makeProcessor (true);
    p->loadUserBank (false);
    ASSERT_EQ (p->getNumPrograms(), 128);
    const int blocks = (int)(1.6 * proctest::sampleRate) / proctest::blockSize;

    std::vector<Fingerprint> prints;
    const bool report = std::getenv ("ZEL_FACTORY_REPORT") != nullptr;
    for (int k = 0; k < 128; ++k)
    {
        const juce::String name = p->getProgramName (k);
        SCOPED_TRACE (juce::String (k) + " " + name);
        p->setCurrentProgram (k);

        std::vector<float> left, right;
        renderNote (*p, 127, blocks, left, right);
        bool finite = true;
        double peak = 0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
            peak = std::max ({peak, (double)std::abs (left[i]), (double)std::abs (right[i])});
        }
        const double level = loudestWindow (left);
        prints.push_back (fingerprintOf (left, proctest::sampleRate));

        // Played by breath: half the breath gives a clearly softer note.
        std::vector<float> softLeft, softRight;
        renderNote (*p, 64, blocks, softLeft, softRight);
        const double softLevel = loudestWindow (softLeft);

        if (report)
        {
            std::printf ("%03d %-26s peak %6.1f dB  loudest %6.1f dB  half breath %6.1f dB  shape", k,
                         name.toRawUTF8(), 20 * std::log10 (peak + 1e-12), 20 * std::log10 (level + 1e-12),
                         20 * std::log10 (softLevel / level + 1e-12));
            for (double s : prints.back().shape)
                std::printf (" %4.0f", s);
            std::printf ("\n");
        }
        EXPECT_TRUE (finite);
        EXPECT_LT (peak, 0.98) << "clipped at the output";
        EXPECT_GT (level, 0.0316) << "audible: the loudest 50 ms above -30 dBFS";
        EXPECT_LT (softLevel, level * 0.7) << "half breath is at least 3 dB softer";
    }

    // Neighbours in the bank are different sounds: at least 3 dB apart in level or in the
    // spectral shape (a root mean square over the bands).
    for (int k = 1; k < 128; ++k)
    {
        const double d = prints[(size_t)k].distance (prints[(size_t)k - 1]);
        EXPECT_GT (d, 3.0) << p->getProgramName (k - 1) << " and " << p->getProgramName (k);
    }
}

// The render of ZelCore (audio thread only): the block frame, the per-sample control path, the
// four oscillators with their sync master, both ladder filters and their connection, the
// decimation filter, Filter 3 and the output stages.
//
// Nothing here allocates, locks, waits or calls the system. Queued entries are applied at the
// first sample of the 64-sample chunk into which their time falls.
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"
#include "engine/render/OutputStages.h"
#include "engine/render/RenderMath.h"

#include <cstring>
#include <utility>

#if ZEL_VEC4_SSE2
#include <xmmintrin.h>
#endif

using namespace zelrender;

namespace
{
constexpr float maxPitch = 172.0f;           // highest pitch and filter index the tables serve
constexpr int lastRateEntry = 100;           // rate tables hold entries 0..100
constexpr float noiseScale = 4.4237822e-10f; // 0.95 / 2^31

/** Flush-to-zero and denormals-are-zero for the scope of one block. */
struct ScopedFlushDenormals
{
#if ZEL_VEC4_SSE2
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040u);
    }
    ~ScopedFlushDenormals()
    {
        _mm_setcsr (saved);
    }
    unsigned int saved;
#endif
};

/** Sums of the lanes of a and of b, each as (x0 + x1) + (x2 + x3). */
inline void hsumPair (Vec4 a, Vec4 b, float& sumA, float& sumB) noexcept
{
#if ZEL_VEC4_SSE2
    const __m128 even = _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)); // a0 a2 b0 b2
    const __m128 odd = _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1));  // a1 a3 b1 b3
    const __m128 pairs = _mm_add_ps (even, odd);                             // a0+a1 a2+a3 b0+b1 b2+b3
    const __m128 swapped = _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (2, 3, 0, 1));
    const __m128 total = _mm_add_ps (pairs, swapped);
    sumA = _mm_cvtss_f32 (total);
    sumB = _mm_cvtss_f32 (_mm_movehl_ps (total, total));
#else
    sumA = (a[0] + a[1]) + (a[2] + a[3]);
    sumB = (b[0] + b[1]) + (b[2] + b[3]);
#endif
}

/** Fractional part for any finite x (x - floor x). */
inline Vec4 vfrac (Vec4 x) noexcept
{
    Vec4 t = toFloat (truncToInt (x));
    t = select (cmpGt (t, x), t - Vec4::splat (1.0f), t);
    return x - t;
}

/** The ladder stages' saturator, four lanes. */
inline Vec4 vsaturate (Vec4 v) noexcept
{
    const Vec4 c = vclamp (v, Vec4::splat (-1.0f), Vec4::splat (1.0f));
    // (c c)(c / 4) equals (c c c) / 4 exactly (a power-of-two scale) with a shorter chain.
    return c - (c * c) * (c * Vec4::splat (0.25f));
}

#if ZEL_VEC4_SSE2
/** The entries at and behind first[l] of each lane's table, as two vectors: one 8-byte load per
    lane, then two unpacks and two moves split the pairs. Every first[l] must lie below the last
    entry, so the entry behind it is in the same table. */
inline void readPairs (const float* const tables[4], const int32_t* first, Vec4& low, Vec4& high) noexcept
{
    auto pair = [&] (int l)
    { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (tables[l] + first[l]))); };
    const __m128 lanes01 = _mm_unpacklo_ps (pair (0), pair (1)); // a0 a1 b0 b1
    const __m128 lanes23 = _mm_unpacklo_ps (pair (2), pair (3)); // a2 a3 b2 b3
    low = Vec4::fromNative (_mm_movelh_ps (lanes01, lanes23));
    high = Vec4::fromNative (_mm_movehl_ps (lanes23, lanes01));
}
#endif

/** Reads four tables (one per lane) at phase 0..1 with linear interpolation; with a second set
    of tables, reads those at the same positions too. */
inline Vec4 readTables (const float* const tables[4], Vec4 phase, const float* const others[4] = nullptr,
                        Vec4* otherResult = nullptr) noexcept
{
    const Vec4 position = phase * Vec4::splat (static_cast<float> (WaveBank::tableSize));
    const Vec4i whole = truncToInt (position);
    const Vec4 frac = position - toFloat (whole);
    const Vec4i mask = Vec4i::splat (static_cast<int32_t> (WaveBank::indexMask));
    const Vec4i first = whole & mask;
#if ZEL_VEC4_SSE2
    // Unless a lane reads the last entry (whose neighbour is entry 0), both entries of a lane
    // are adjacent and come in one load.
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (first.v, mask.v)) == 0)
    {
        alignas (16) int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), first.v);
        Vec4 va, vb;
        readPairs (tables, index, va, vb);
        if (others != nullptr)
        {
            Vec4 vc, ve;
            readPairs (others, index, vc, ve);
            *otherResult = vc + (ve - vc) * frac;
        }
        return va + (vb - va) * frac;
    }
#endif
    // ((w & m) + 1) & m equals (w + 1) & m.
    const Vec4i next = (whole + Vec4i::splat (1)) & mask;
    alignas (16) float a[4], b[4], c[4], e[4];
    for (int l = 0; l < 4; ++l)
    {
        const uint32_t i0 = static_cast<uint32_t> (first[l]);
        const uint32_t i1 = static_cast<uint32_t> (next[l]);
        a[l] = tables[l][i0];
        b[l] = tables[l][i1];
        if (others != nullptr)
        {
            c[l] = others[l][i0];
            e[l] = others[l][i1];
        }
    }
    if (others != nullptr)
    {
        const Vec4 vc = Vec4::load (c);
        *otherResult = vc + (Vec4::load (e) - vc) * frac;
    }
    const Vec4 va = Vec4::load (a);
    return va + (Vec4::load (b) - va) * frac;
}

/** Runs up to count pending stages of Filter 3's chain (see filter3). */
inline void runPendingFilter3 (DspState& d, int count) noexcept
{
    const int from = d.filter3NextStage;
    if (from == 0)
        return;
    const int to = from + count <= allpassStageCount ? from + count : allpassStageCount + 1;
    filter3Stages (d.filter3State, d.filter3Partial, d.filter3Coefficient, from, to);
    d.filter3NextStage = to > allpassStageCount ? 0 : to;
}

/** Zeroes the modulation accumulators with 16-byte stores, written out one by one: as a loop or a
    memset the compiler makes it a string instruction, whose start-up costs more than the stores. */
template <size_t... i> inline void clearBlocks (float* p, std::index_sequence<i...>) noexcept
{
    (Vec4::zero().store (p + 4 * i), ...);
}

inline void clearAccumulators (ModAccumulators& mod) noexcept
{
    static_assert (sizeof (ModAccumulators) % sizeof (Vec4) == 0 && alignof (ModAccumulators) >= 16);
    clearBlocks (reinterpret_cast<float*> (&mod),
                 std::make_index_sequence<sizeof (ModAccumulators) / sizeof (Vec4)>());
}

/** Sign-mask Vec4 lanes to 0/1 floats. */
inline Vec4 maskToOne (Vec4 mask) noexcept
{
    return bitAnd (mask, Vec4::splat (1.0f));
}
} // namespace

void ZelCore::renderBlock (const float* const* inputs, float* const* outputs, int n) noexcept
{
    if (n < 0)
        n = 0;
    // Claim the consumer role for this block; a non-render thread that holds it (a program load
    // draining before the first block, a reset) is never waited for: this block stays silent.
    int32_t state = consumer.load (std::memory_order_relaxed);
    if (state == consumerDraining ||
        !consumer.compare_exchange_strong (state, consumerRendering, std::memory_order_acquire,
                                           std::memory_order_relaxed))
    {
        if (n > 0)
        {
            std::memset (outputs[0], 0, sizeof (float) * static_cast<size_t> (n));
            std::memset (outputs[1], 0, sizeof (float) * static_cast<size_t> (n));
        }
        return;
    }
    renderClaimed (inputs, outputs, n);
    vibratoMonitor.store (dspState->vibratoOutput, std::memory_order_relaxed);
    consumer.store (consumerRenderIdle, std::memory_order_release);
}

void ZelCore::renderClaimed (const float* const* inputs, float* const* outputs, int n) noexcept
{
    ScopedFlushDenormals noDenormals;

    DspState& d = *dspState;
    float* outL = outputs[0];
    float* outR = outputs[1];

    // Changes that full rings refused arrive before anything else of this block.
    if (changesLost.load (std::memory_order_acquire))
        settleLostChanges();

    // Idle: the rings, ramps and LFOs keep moving; the output is silent.
    if (d.tailCountdown == 0 && d.notePending.load (std::memory_order_relaxed) == 0)
    {
        processEvents (static_cast<uint32_t> (n));
        processDataQueue (static_cast<uint32_t> (n));
        float sum0 = 0.0f, sum1 = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const Vec4 out = stepLfos();
            sum0 += out[0];
            sum1 += out[1];
            stepRamps();
        }
        if (n > 0)
        {
            d.lfoMeter[0].add (sum0, n);
            d.lfoMeter[1].add (sum1, n);
        }
        finishRamps();
        if (n > 0)
        {
            std::memset (outL, 0, sizeof (float) * static_cast<size_t> (n));
            std::memset (outR, 0, sizeof (float) * static_cast<size_t> (n));
        }
        return;
    }

    if (d.notePending.load (std::memory_order_relaxed) != 0 || d.heldCount > 0 || d.allEnvelopesIdle == 0)
        d.tailCountdown = d.tailLength + n;

    if (!WaveBank::isReady())
    {
        // The queued notes stay pending, so the first block with the bank plays them.
        if (n > 0)
        {
            std::memset (outL, 0, sizeof (float) * static_cast<size_t> (n));
            std::memset (outR, 0, sizeof (float) * static_cast<size_t> (n));
        }
        return;
    }

    d.notePending.store (0, std::memory_order_relaxed);

    // A missing input pair or channel reads the output buffers (in-place callers).
    const float* inL = (inputs != nullptr && inputs[0] != nullptr) ? inputs[0] : outL;
    const float* inR = (inputs != nullptr && inputs[1] != nullptr) ? inputs[1] : outR;

    const float tuneSemitones = masterTuneSemitones.load (std::memory_order_relaxed);
    float lfoSum0 = 0.0f, lfoSum1 = 0.0f;
    // Ramps start only in the event drain at the top of a chunk, so within a chunk the ramps
    // need stepping for as many samples as the longest one has left.
    int32_t rampSteps = 0;

    for (int i = 0; i < n; ++i)
    {
        if ((i & 63) == 0)
        {
            processEvents (static_cast<uint32_t> (i + 63));
            processDataQueue (static_cast<uint32_t> (i + 63));
            rampSteps = longestRamp();
        }
        const float inputLeft = inL[i];
        const float inputRight = inR[i];

        stepControls (tuneSemitones);
        const Vec4 lfo = stepLfos();
        lfoSum0 += lfo[0];
        lfoSum1 += lfo[1];
        stepVoice (inputLeft, inputRight);

        float left, right;
        stepOutput (left, right);
        outL[i] = left;
        outR[i] = right;
        if (rampSteps > 0) // a ramp with no samples left does nothing
        {
            stepRamps();
            --rampSteps;
        }
    }

    // The block leaves nothing pending.
    runPendingFilter3 (d, allpassStageCount);
    if (n > 0)
    {
        d.lfoMeter[0].add (lfoSum0, n);
        d.lfoMeter[1].add (lfoSum1, n);
    }
    finishRamps();

    bool allIdle = true;
    for (int e = 0; e < 4; ++e)
        allIdle = allIdle && d.egState[e] >= 4;
    d.allEnvelopesIdle = allIdle ? 1 : 0;
    d.tailCountdown = d.tailCountdown > n ? d.tailCountdown - n : 0;
}

// ---- control path: vibrato, glide, pitch, modulation slots, envelopes ----------------------

void ZelCore::stepControls (float tuneSemitones) noexcept
{
    DspState& d = *dspState;

    // Vibrato: a first-order high-pass at 2 Hz, then a one-pole smoother.
    const float hp =
        d.vibratoA * d.vibratoHighPassed + d.vibratoB0 * d.vibratoRaw + d.vibratoB1 * d.vibratoPreviousRaw;
    d.vibratoPreviousRaw = d.vibratoRaw;
    d.vibratoHighPassed = hp;
    d.vibratoOutput = d.vibratoSmooth * d.vibratoOutput + (1.0f - d.vibratoSmooth) * hp;

    // Glide.
    {
        float t = d.glideSpeed;
        if (d.glideMidiEnabled >= 0.5f)
            t *= d.glideControllerSmoothed;
        if (d.glideSwitch < 0.5f)
            t = 0.0f;
        if (d.glideMinimumSpeed > t)
            t = d.glideMinimumSpeed;
        const int index = static_cast<int> (clampSafe (t * 101.0f, 0.0f, static_cast<float> (lastRateEntry)));
        const float r = glideRateTable[index];
        const float step = d.glideMode < 0.5f ? r * d.glideDistance : r * d.glideDirection * 12.0f;
        d.glidePitch += step;
        if ((step > 0.0f && !(d.glideTarget > d.glidePitch)) ||
            (step < 0.0f && !(d.glideTarget < d.glidePitch)))
        {
            d.glidePitch = d.glideTarget;
            d.glideDistance = 0.0f;
            d.glideDirection = 0.0f;
        }
    }

    d.pitchSum =
        d.glidePitch + tuneSemitones + d.transpose + d.masterTune + d.pitchBendSmoothed * d.pitchBendRange;

    // Modulation slots: sources carry the values of the previous sample. A slot whose
    // destination is "None" writes the sink, which nothing reads: it is skipped.
    clearAccumulators (d.mod);
    const float* const sink = &d.mod.sink;
    for (const ModSlot& s : d.modSlots)
        if (s.destination != sink)
            *s.destination += ((*s.source2 * s.source2Scale + s.source2Offset) *
                                   (*s.source1 * s.source1Scale + s.source1Offset) * s.destinationScale +
                               s.destinationOffset) *
                              s.depth;

    // Envelopes, four lanes. The values of each lane's stage are gathered, then the rate table
    // is read as lerpTable reads it, with the arithmetic for all lanes at once. The gathers go
    // straight into vector lanes: through a small array the compiler pairs the values in
    // general registers, and the vector load behind those 8-byte stores stalls.
    int stage[4];
    for (int e = 0; e < 4; ++e)
        stage[e] = d.egState[e] < 0 ? 0 : (d.egState[e] > 4 ? 4 : d.egState[e]);
    auto gather = [&stage] (auto&& value) {
        return Vec4::set (value (stage[0], 0), value (stage[1], 1), value (stage[2], 2), value (stage[3], 3));
    };
    const Vec4 setting = gather ([&d] (int s, int e) { return d.egRateSetting[s][e]; });
    const Vec4 multiplier = gather ([&d] (int s, int) { return d.egRateMultiplier[s]; });
    const Vec4 start = gather ([&d] (int s, int e) { return *d.egStartLevel[s][e]; });
    const Vec4 end = gather ([&d] (int s, int e) { return *d.egEndLevel[s][e]; });
    const Vec4 shape = gather ([&d] (int s, int e) { return *d.egShape[s][e]; });
    const Vec4 lastEntry = Vec4::splat (static_cast<float> (lastRateEntry));
    // Clamped like clampSafe: maxps gives the lower bound for NaN.
    const Vec4 position =
        vmin (vmax ((setting - d.mod.egRate) * Vec4::splat (100.0f), Vec4::zero()), lastEntry);
    const Vec4i entry = truncToInt (position);
    const Vec4 fraction = position - toFloat (entry);
    int k[4];
    for (int e = 0; e < 4; ++e)
        k[e] = entry[e];
    const Vec4 vLow = gather ([&d, &k] (int s, int e) { return d.egRateTable[s][k[e]]; });
    const Vec4 vHigh = gather ([&d, &k] (int s, int e)
                               { return d.egRateTable[s][k[e] < lastRateEntry ? k[e] + 1 : lastRateEntry]; });
    // At the last entry itself the table value is taken as it is.
    const Vec4 rateValue = select (cmpGe (position, lastEntry), vLow, vLow + (vHigh - vLow) * fraction);
    const Vec4 rate = rateValue * multiplier;
    const Vec4 progress = vmax (d.egProgress - rate, Vec4::zero());
    const Vec4 p2 = progress * progress;
    const Vec4 curve = (Vec4::splat (1.0f) - shape) * progress + shape * p2 * p2;
    d.egOutput = end + (start - end) * curve;
    d.egProgress = progress;
    for (int e = 0; e < 4; ++e)
    {
        const int s = d.egState[e];
        if (progress[e] <= 0.0f && (s == 0 || s == 1 || s == 3)) // sustain and idle never advance
        {
            d.egState[e] = s + 1;
            d.egProgress[e] = 1.0f;
        }
    }
}

Vec4 ZelCore::stepLfos() noexcept
{
    DspState& d = *dspState;
    const Vec4 one = Vec4::splat (1.0f);
    const Vec4 phase = d.lfoPhase;
    const Vec4 twice = phase + phase;
    d.lfoSaw = one - phase;
    d.lfoTriangle = vabs (twice - one);
    d.lfoSquare = maskToOne (cmpLt (twice, one));
    d.lfoOutput =
        d.lfoWeightSaw * d.lfoSaw + d.lfoWeightTriangle * d.lfoTriangle + d.lfoWeightSquare * d.lfoSquare;
    const Vec4 next = phase + d.lfoIncrement;
    d.lfoPhase = select (cmpGe (next, one), next - one, next);
    return d.lfoOutput;
}

// ---- oscillators, ladder filters and decimation ---------------------------------------------
//
// One loop over the oversampling steps runs the oscillators, both ladders and the decimation
// filter of each step, so the out-of-order core can overlap the oscillators' table reads with
// the ladder's long dependency chain.

void ZelCore::stepVoice (float inputLeft, float inputRight) noexcept
{
    DspState& d = *dspState;
    const ModAccumulators& m = d.mod;
    const int os = oversampling;
    const float invOs = 1.0f / static_cast<float> (os);
    const float* noteInc = noteIncrementTable;
    const float* fine = engine_tables::finePitch();
    const Vec4 zero = Vec4::zero();
    const Vec4 one = Vec4::splat (1.0f);

    // Sync master: the unmodulated pitch sum.
    {
        const float p = clampSafe (d.pitchSum, 0.0f, maxPitch);
        const int k = static_cast<int> (p);
        int j = static_cast<int> ((p - static_cast<float> (k)) * 128.0f);
        j = j > 127 ? 127 : j;
        d.syncMasterPitch = p;
        d.syncMasterPitchInt = k;
        d.syncMasterIncrement = noteInc[k] * fine[j] * invOs;
    }
    const float masterIncrement = d.syncMasterIncrement;
    const float masterInverse = 1.0f / masterIncrement;

    // Lane pitches, increments and tables.
    const Vec4 pitch = vclamp (Vec4::splat (d.pitchSum + m.oscMasterPitch) + d.oscSemi + d.oscFine +
                                   m.oscPitch + Vec4::splat (d.analogAmount) * d.analogDetune,
                               zero, Vec4::splat (maxPitch));
    const Vec4i whole = truncToInt (pitch);
    const Vec4 pitchFrac = pitch - toFloat (whole);
    const Vec4i fineIndex = truncToInt (pitchFrac * Vec4::splat (128.0f));
    d.oscPitchInt = whole;
    d.oscPitchFrac = pitchFrac;
    const float* sawTable[4];
    const float* wave2Table[4];
    float inc[4];
    for (int l = 0; l < 4; ++l)
    {
        const int k = whole[l];
        const int j = fineIndex[l] > 127 ? 127 : fineIndex[l];
        inc[l] = noteInc[k] * fine[j] * invOs;
        const float waveNumber =
            clampSafe (d.oscWaveNumber[l], 0.0f, static_cast<float> (WaveBank::numWaves - 1));
        sawTable[l] = WaveBank::table (0, k);
        wave2Table[l] = WaveBank::table (static_cast<int> (waveNumber), k);
    }
    // Lane by lane into the vector (see the envelope gathers in stepControls).
    const Vec4 increment = Vec4::set (inc[0], inc[1], inc[2], inc[3]);
    const Vec4 inverseIncrement = one / increment;
    d.oscIncrement = increment;

    const Vec4 width0 = vmax (d.oscPulseWidth + m.oscPwmPhase + Vec4::splat (m.oscMasterPwmWidth), zero);
    const Vec4 width = select (cmpGe (width0, one), zero, width0);
    const Vec4 external =
        d.oscExtLeftGain * Vec4::splat (inputLeft) + d.oscExtRightGain * Vec4::splat (inputRight);
    const Vec4 sawLevel = vclamp (d.oscSawLevel + m.oscSawLevel, zero, one);
    const Vec4 wave2Level = vclamp (d.oscWave2Level + m.oscTriLevel, zero, one);
    const Vec4 pulseLevel = vclamp (d.oscPulseLevel + m.oscPwmLevel, zero, one);
    const Vec4 noiseLevel = vclamp (d.oscNoiseLevel + m.oscNoiseLevel, zero, one);
    const Vec4 holdStep = one / (one + Vec4::splat (39.0f) * vclamp (d.oscLoFi + m.oscLoFi, zero, one));
    const Vec4 fmOffset = m.oscFm + Vec4::splat (10.0f);
    const Vec4 quarter = Vec4::splat (0.25f);
    const Vec4 out1 = d.oscOutput1 * quarter;
    const Vec4 out2 = d.oscOutput2 * quarter;
    const Vec4 waveGain = d.oscWaveGain;

    // Filter set-up for both lanes (lane 0 Filter 1, lane 1 Filter 2).
    const float breath = d.breathSmoothed;
    const Vec4 breathTerm = Vec4::set (breath * *d.filterBreathMultiplier[0] * d.filterBreath[0],
                                       breath * *d.filterBreathMultiplier[1] * d.filterBreath[1], 0.0f, 0.0f);
    const Vec4 index =
        vclamp (d.filterCutoff + Vec4::splat (24.0f) + d.filterIndexOffset + breathTerm +
                    Vec4::splat ((d.pitchSum - 60.0f) * 1.25f) * d.filterKeyTrack + m.filterFrequency,
                zero, Vec4::splat (maxPitch));
    const Vec4i indexWhole = truncToInt (index);
    const Vec4 indexFrac = index - toFloat (indexWhole);
    const int k0 = indexWhole[0], k1 = indexWhole[1]; // 0..172; entry k + 1 exists (173 repeats 172)
    auto lerp2 = [&indexFrac, k0, k1] (const float* table)
    {
        const Vec4 low = Vec4::set (table[k0], table[k1], 0.0f, 0.0f);
        return low + (Vec4::set (table[k0 + 1], table[k1 + 1], 0.0f, 0.0f) - low) * indexFrac;
    };
    const Vec4 gain = lerp2 (ladderGainTable);
    const Vec4 comp = lerp2 (resonanceCompensationTable);
    const Vec4 warp = lerp2 (cutoffWarpTable);
    const Vec4 r = vclamp (d.filterResonance + m.filterResonance, zero, one);
    const Vec4 res2 = r * r;
    const Vec4 drive = Vec4::set (*d.filterDrive[0], *d.filterDrive[1], 0.0f, 0.0f);
    const Vec4 q = vmin (vmax (res2 * drive, zero), d.filterFeedbackLimit);
    const Vec4 openness = one - res2;
    const Vec4 inGain = one + d.filterTypeMask * (one - openness * openness);
    const Vec4 outGain =
        one + d.filterTypeMask * (Vec4::splat (1.1f) * res2 + res2 * d.filterResonanceGain * warp);
    const Vec4 feedbackGain = comp * q;
    const float outGain1 = outGain[0], outGain2 = outGain[1];
    const float* filter2Input = d.filter2Input;
    const float* path2Source = d.path2Source;
    const float* tap1 = d.filterTap[0];
    const float* tap2 = d.filterTap[1];
    const float weight1 = d.path1Weight1, weight2 = d.path1Weight2;
    const Vec4 two = Vec4::splat (2.0f), four = Vec4::splat (4.0f), half = Vec4::splat (0.5f);

    Vec4 saw = d.oscOutSaw, wave2 = d.oscOutWave2, pulse = d.oscOutPulse, noise = d.oscOutNoise,
         sum = d.oscOutSum;
    Vec4 phase = d.oscPhase;
    float master = d.syncMasterPhase;
    Vec4 y1 = d.ladderY[0], y2 = d.ladderY[1], y3 = d.ladderY[2], y4 = d.ladderY[3];
    Vec4 s1 = d.ladderS[0], s2 = d.ladderS[1], s3 = d.ladderS[2], s4 = d.ladderS[3];
    Vec4 feedback = d.ladderFeedback, previousY4 = d.ladderPreviousY4;
    Vec4 x1 = d.decimX1, x2 = d.decimX2, yd1 = d.decimY1, yd2 = d.decimY2;

    Vec4 readPhaseOfLastStep = d.oscReadPhase;
    Vec4 wrappedOfLastStep = zero;
    float masterWrappedOfLastStep = 0.0f;
    Vec4i noiseA = d.noiseA, noiseB = d.noiseB;
    Vec4 loFiCounter = d.loFiCounter;
    noise = d.heldNoise;
    const bool anySync = d.oscSyncFlag[0] >= 0.5f || d.oscSyncFlag[1] >= 0.5f || d.oscSyncFlag[2] >= 0.5f ||
                         d.oscSyncFlag[3] >= 0.5f;
    bool stateWrittenInLastStep = false;
    // The phases of the step just run, as the render state holds them.
    auto storePhases = [&]() noexcept
    {
        d.oscPhase = phase;
        d.oscWrapped = maskToOne (wrappedOfLastStep);
        d.oscTimeSinceWrap = phase * inverseIncrement;
        d.syncMasterPhase = master;
        d.syncMasterWrapped = masterWrappedOfLastStep;
        d.syncMasterTimeSinceWrap = master * masterInverse;
    };
    // The previous sample's Filter 3 chain, spread over the steps: it depends on nothing here,
    // so its serial stages run beside the ladders' chain instead of after it.
    const int filter3StagesPerStep = os >= 4 ? 6 : (os == 2 ? 12 : allpassStageCount); // 24 / os
    float* const filter3State = d.filter3State;
    const float* const filter3Partial = d.filter3Partial;
    const float filter3Coefficient = d.filter3Coefficient;
    if (d.filter3NextStage > 1)
        runPendingFilter3 (d, allpassStageCount); // never left so; the pieces below start at 1
    int filter3Next = d.filter3NextStage;
    for (int step = 0; step < os; ++step)
    {
        if (filter3Next != 0)
        {
            // The stages in pieces of 24 / os: a whole number of pieces is left at every step.
            if (filter3StagesPerStep == 6)
                filter3Stages<6> (filter3State, filter3Partial, filter3Coefficient, filter3Next);
            else if (filter3StagesPerStep == 12)
                filter3Stages<12> (filter3State, filter3Partial, filter3Coefficient, filter3Next);
            else
                filter3Stages<allpassStageCount> (filter3State, filter3Partial, filter3Coefficient,
                                                  filter3Next);
            filter3Next += filter3StagesPerStep;
            if (filter3Next > allpassStageCount)
                filter3Next = 0;
        }

        // Oscillators.
        const Vec4 readPhase = vfrac (phase + fmOffset);
        readPhaseOfLastStep = readPhase;
        Vec4 second = readPhase + width;
        second = select (cmpGe (second, one), second - one, second);

        Vec4 table2;
        saw = readTables (sawTable, readPhase, wave2Table, &table2);
        pulse = saw - readTables (sawTable, second);
        wave2 = waveGain * table2 + external;

        // Noise: a xorshift-add pair per lane, held for 1..40 steps by the Lo-Fi amount.
        noiseA = noiseA ^ noiseB;
        noiseB = noiseB + noiseA;
        const Vec4 candidate = toFloat (noiseB) * Vec4::splat (noiseScale);
        loFiCounter += holdStep;
        const Vec4 take = cmpGe (loFiCounter, one);
        noise = select (take, candidate, noise);
        loFiCounter -= maskToOne (take);

        sum = sawLevel * saw + wave2Level * wave2 + pulseLevel * pulse + noiseLevel * noise;
        float bus1, bus2;
        hsumPair (sum * out1, sum * out2, bus1, bus2);
        d.bus1[step] = bus1;
        d.bus2[step] = bus2;

        // Phases: wrap, and the time since the wrap in steps.
        phase += increment;
        const Vec4 wrapped = cmpGe (phase, one);
        phase = select (wrapped, phase - toFloat (truncToInt (phase)), phase);
        master += masterIncrement;
        float masterWrapped = 0.0f;
        if (master >= 1.0f)
        {
            master -= static_cast<float> (static_cast<int> (master));
            masterWrapped = 1.0f;
        }
        wrappedOfLastStep = wrapped;
        masterWrappedOfLastStep = masterWrapped;

        // Hard sync, lanes in order: a lane may follow a lane synced in this very step. The sync
        // sources are read through pointers into the render state, so it is brought up to date.
        // A sync source is always the wrap flag of a lower lane or of the master, and a lane only
        // fires when its source wrapped: in a step where nothing wrapped no lane fires, and the
        // state is written once after the loop instead (wraps come once per cycle, a few steps
        // in a hundred).
        stateWrittenInLastStep = anySync && (anyLane (wrapped) || masterWrapped != 0.0f);
        if (stateWrittenInLastStep)
        {
            storePhases();
            for (int l = 0; l < 4; ++l)
            {
                if (d.oscSyncFlag[l] >= 0.5f && *d.oscSyncSourceWrap[l] != 0.0f)
                {
                    const float since = *d.oscSyncSourceTime[l];
                    d.oscPhase[l] = since * inc[l];
                    d.oscWrapped[l] = 1.0f;
                    d.oscTimeSinceWrap[l] = since;
                }
            }
            phase = d.oscPhase;
            wrappedOfLastStep = cmpGt (d.oscWrapped, zero);
        }

        // Ladders: both filters in one vector.
        const Vec4 input = Vec4::set (bus1, filter2Input[step], 0.0f, 0.0f);
        const Vec4 u = vsaturate (inGain * input - feedbackGain * feedback);
        y1 += gain * (u - s1);
        s1 = vsaturate (y1);
        y2 += gain * (s1 - s2);
        s2 = vsaturate (y2);
        y3 += gain * (s2 - s3);
        s3 = vsaturate (y3);
        y4 += gain * (s3 - s4);
        s4 = vsaturate (y4);
        feedback = (y4 + previousY4) * half;
        previousY4 = y4;
        d.ladderLpf24 = y4;
        d.ladderLpf12 = y2;
        d.ladderHpf12 = u - two * s1 + s2;
        d.ladderBpf12 = two * s2 - four * s3 + two * s4;

        const float f1 = outGain1 * *tap1;
        const float f2 = outGain2 * *tap2;
        d.filter1Out[step] = f1;
        d.filter2Out[step] = f2;
        const float path1 = f2 * weight2 + d.filter1OutDelayed[step] * weight1;
        const float path2 = path2Source[step];
        d.path1[step] = path1;
        d.path2[step] = path2;
        d.filter1OutDelayed[step] = f1;
        d.bus2Delayed[step] = bus2;

        // Decimation low-pass at 20 kHz, direct form I, both paths; it runs at oversampling 1 too.
        const Vec4 x = Vec4::set (path1, path2, 0.0f, 0.0f);
        const Vec4 y = d.decimB0 * x + d.decimB1 * x1 + d.decimB2 * x2 - d.decimA1 * yd1 - d.decimA2 * yd2;
        x2 = x1;
        x1 = x;
        yd2 = yd1;
        yd1 = y;
    }

    d.filter3NextStage = filter3Next;
    d.oscReadPhase = readPhaseOfLastStep;
    if (!stateWrittenInLastStep)
        storePhases();
    d.noiseA = noiseA;
    d.noiseB = noiseB;
    d.loFiCounter = loFiCounter;
    d.heldNoise = noise;
    d.oscOutSaw = saw;
    d.oscOutWave2 = wave2;
    d.oscOutPulse = pulse;
    d.oscOutNoise = noise;
    d.oscOutSum = sum;
    d.ladderY[0] = y1;
    d.ladderY[1] = y2;
    d.ladderY[2] = y3;
    d.ladderY[3] = y4;
    d.ladderS[0] = s1;
    d.ladderS[1] = s2;
    d.ladderS[2] = s3;
    d.ladderS[3] = s4;
    d.ladderFeedback = feedback;
    d.ladderPreviousY4 = previousY4;
    d.decimX1 = x1;
    d.decimX2 = x2;
    d.decimY1 = yd1;
    d.decimY2 = yd2;
    // Read back from the stored state: a lane read of the local would make the compiler keep it
    // in two 8-byte halves, and rebuilding the vector from them stalls store forwarding.
    d.decimatedPath1 = d.decimY1[0];
    d.decimatedPath2 = d.decimY1[1];
}

// ---- Filter 3 and the output stages --------------------------------------------------------

void ZelCore::stepOutput (float& left, float& right) noexcept
{
    DspState& d = *dspState;
    const ModAccumulators& m = d.mod;
    const float breath = d.breathSmoothed;

    // Filter 3 on path 1; its stages run during the next sample's oscillator steps.
    runPendingFilter3 (d, allpassStageCount);
    const float f3 = filter3 (d.filter3State, static_cast<int> (d.filter3StageCount), d.decimatedPath1,
                              d.filter3Mix + m.filter3Mix, d.filter3Frequency + m.filter3Frequency,
                              d.filter3Resonance + m.filter3Resonance, d.filter3On, d.filter3Partial,
                              d.filter3Coefficient);
    d.filter3NextStage = 1;
    d.filter3Output = f3;

    // Amplifiers: the breath opens the sound.
    const float gain1 = clampSafe (d.ampLevel[0] * (breath * *d.ampBreathMultiplier[0] * d.ampBreath[0] +
                                                    m.ampMasterLevel + m.amp1Level),
                                   0.0f, 1.0f);
    const float gain2 = clampSafe (d.ampLevel[1] * (breath * *d.ampBreathMultiplier[1] * d.ampBreath[1] +
                                                    m.ampMasterLevel + m.amp2Level),
                                   0.0f, 1.0f);
    float mono = f3 * gain1 + d.decimatedPath2 * gain2;

    mono = shelvingEq (mono, {d.eqHighB0, d.eqHighB1, d.eqHighA1}, {d.eqLowB0, d.eqLowB1, d.eqLowA1},
                       d.eqPreviousInput, d.eqPreviousHigh, d.eqPreviousLow);

    uint32_t exciterWrite = static_cast<uint32_t> (d.exciterWrite) & lineMask;
    mono = exciter (mono, d.exciterFrequency + m.exciterFrequency, d.exciterMix + m.exciterMix,
                    d.exciterBuffer, d.exciterBuffer + lineSize, exciterWrite);
    d.exciterWrite = static_cast<int32_t> (exciterWrite);

    uint32_t enhancerWrite = static_cast<uint32_t> (d.enhancerWrite) & lineMask;
    float l, rr;
    enhancer (mono, d.enhancerDelay[0] + m.enhancerDelay, d.enhancerDelay[1] + m.enhancerDelay,
              d.enhancerMix + m.enhancerMix, static_cast<float> (sampleRate), d.enhancerBuffer, enhancerWrite,
              l, rr);
    d.enhancerWrite = static_cast<int32_t> (enhancerWrite);

    const float level = d.masterLevel * d.masterLevel;
    left = dcBlock (l, d.dcCoefficient[0], d.dcPreviousInput[0], d.dcPreviousOutput[0]) * level;
    right = dcBlock (rr, d.dcCoefficient[1], d.dcPreviousInput[1], d.dcPreviousOutput[1]) * level;
}

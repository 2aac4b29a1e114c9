#pragma once
// What the four effect units share on top of NxfxCore: a fixed table of N rows, the plain value of
// every row, and the part of setParameter that makes a value safe and stores it. A unit supplies
// its table, converts a stored value into its audio state (queueConversion) and does its DSP.
#include "effects/NxfxCore.h"

#include <atomic>

template <int N> class NxfxUnit : public NxfxCore
{
public:
    static constexpr int numParameters = N;

    int getNumParameters() const override { return N; }

    const ParameterInfo* getParameterInfo (int index) const override
    {
        return isRow (index) ? &table[index] : nullptr;
    }

    float getParameter (int index) const override
    {
        return isRow (index) ? values[index].load (std::memory_order_relaxed) : 0.0f;
    }

    void setParameter (int index, float value, int sampleTime) final
    {
        // The row test repeats sanitiseValue's, so the compiler sees the store stays in bounds.
        if (!isRow (index) || !sanitiseValue (index, value))
            return;
        values[index].store (value, std::memory_order_relaxed);
        convertOrMarkLost (index, value, sampleTime);
    }

protected:
    /** Every row starts at its default; nothing is queued until queueDefaults(). */
    explicit NxfxUnit (const ParameterInfo (&parameterTable)[N]) : table (parameterTable)
    {
        for (int i = 0; i < N; ++i)
            values[i].store (table[i].defaultValue, std::memory_order_relaxed);
    }

    /** Constructor helper of the unit: queues the conversion of every row's default, in row order. */
    void queueDefaults()
    {
        for (int i = 0; i < N; ++i)
            setParameter (i, table[i].defaultValue, 0);
    }

    /** Queues the audio-state writes for row index, whose plain value (already sanitised and
        stored) is value, due at sampleTime. Runs on the thread that set the parameter. */
    virtual void queueConversion (int index, float value, int sampleTime) noexcept = 0;

    void reconvertRow (int index) noexcept final
    {
        if (isRow (index))
            convertOrMarkLost (index, values[index].load (std::memory_order_relaxed), 0);
    }

private:
    static_assert (N <= 32, "one bit per row marks the lost rows");

    /** queueConversion, and the row marked lost when the ring refused part of it: the next block
        converts the latest value again. */
    void convertOrMarkLost (int index, float value, int sampleTime) noexcept
    {
        const uint32_t refused = refusedPushCount();
        queueConversion (index, value, sampleTime);
        if (refusedPushCount() != refused)
            markRowLost (index);
    }

    static constexpr bool isRow (int index) noexcept { return index >= 0 && index < N; }

    const ParameterInfo (&table)[N];
    std::atomic<float> values[N]; // plain values; written by the setters (any thread)
};

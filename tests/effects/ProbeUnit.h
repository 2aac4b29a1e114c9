#pragma once
// A test unit whose output shows its state: left = row 0's target, right = row 1's target. Rows
// cover every text type, including a choice row with its own list.
#include "effects/NxfxCore.h"

#include <atomic>

namespace fxtest
{
class ProbeUnit : public NxfxCore
{
public:
    static constexpr int count = 5;
    static inline const ParameterInfo table[count] = {
        {"Level", "Level", "", Continuous, -2000.0f, 2000.0f, 0.0f, 0.01f, 0},
        {"Other", "Other", "", Continuous, -2000.0f, 2000.0f, 0.0f, 0.01f, 0},
        {"On", "On", "", Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0},
        {"Steps", "Steps", "", Integer, -10.0f, 10.0f, 4.0f, 1.0f, 0},
        {"Shape", "Shape", "", Choice, 0.0f, 2.0f, 2.0f, 1.0f, 0},
    };

    ProbeUnit()
    {
        for (int i = 0; i < count; ++i)
            setParameter (i, table[i].defaultValue, 0);
        applyAllEntries();
    }

    int getNumParameters() const override { return count; }
    const ParameterInfo* getParameterInfo (int i) const override
    {
        return i >= 0 && i < count ? &table[i] : nullptr;
    }
    float getParameter (int i) const override { return i >= 0 && i < count ? values[i].load() : 0.0f; }
    void setParameter (int i, float v, int t) override { trySet (i, v, t); }
    const char* const* getParameterChoices (int i, int* n) const override
    {
        static const char* const shapes[] = {"One", "Two", "Three"};
        if (i != 4)
            return nullptr;
        *n = 3;
        return shapes;
    }

    /** false when the ring dropped the entry. */
    bool trySet (int i, float v, int t)
    {
        if (!sanitiseValue (i, v))
            return false;
        values[i].store (v);
        return queueValue (&state[i], v, t);
    }

protected:
    void processGroup (const float* const*, float* const* out, int offset, int n, bool) noexcept override
    {
        for (int i = offset; i < offset + n; ++i)
        {
            out[0][i] = state[0];
            out[1][i] = state[1];
        }
    }

private:
    std::atomic<float> values[count]{};
    float state[count]{};
};

} // namespace fxtest

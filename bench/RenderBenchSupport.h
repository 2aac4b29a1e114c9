#pragma once
// What the render benchmarks share: the wave bank kept loaded for the whole run, and the fully
// featured patch they time.
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include <memory>

namespace benchsupport
{
/** Keeps the process-wide bank loaded for the whole run. */
inline ZelCore& bankKeeper()
{
    static std::unique_ptr<ZelCore> keeper = []
    {
        auto e = std::make_unique<ZelCore>();
        e->resetAll();
        LoadingThread loader (e.get());
        loader.startThread();
        while (!loader.isDone())
            juce::Thread::sleep (20);
        return e;
    }();
    return *keeper;
}

/** All four oscillators sounding (saw, pulse, second waves, noise with Lo-Fi), both filters with
    resonance in Parallel 2, Filter 3 at 24 stages, exciter and enhancer on, vibrato and an LFO
    on the pitch. */
inline void fullPatch (ZelCore& e)
{
    for (int n = 0; n < 4; ++n)
    {
        e.setParameter (9 * n + 3, 7.0f);                 // saw
        e.setParameter (9 * n + 4, 5.0f);                 // second waveform
        e.setParameter (9 * n + 7, 1.0f);                 // output 1
        e.setParameter (9 * n + 8, n >= 2 ? 1.0f : 0.0f); // output 2
        e.setParameter (9 * n + 2, -12.0f + 8.0f * n);    // detune
        e.setParameter (130 + n, 5.0f + 7.0f * n);        // additive waves
    }
    for (int n = 0; n < 3; ++n)
    {
        e.setParameter (9 * n + 5, 6.0f); // pulse level
        e.setParameter (9 * n + 6, 3.0f); // width
    }
    e.setParameter (32, 4.0f); // noise
    e.setParameter (33, 5.0f); // Lo-Fi
    e.setParameter (9, 1.0f);  // OSC 2 sync
    e.setParameter (36, 0.0f); // LPF24
    e.setParameter (37, 6.0f);
    e.setParameter (38, 6.0f);
    e.setParameter (41, 3.0f); // BPF12
    e.setParameter (42, 5.0f);
    e.setParameter (43, 4.0f);
    e.setParameter (46, 2.0f); // Parallel 2
    e.setParameter (47, 1.0f);
    e.setParameter (48, 24.0f);
    e.setParameter (51, 5.0f);
    e.setParameter (50, 3.0f);
    e.setParameter (124, 5.0f); // exciter mix
    e.setParameter (127, 5.0f); // enhancer mix
    e.setParameter (121, 6.0f); // EQ
    e.setParameter (122, -4.0f);
    e.setParameter (88, 20.0f); // MOD 2: LFO 1 (+) -> OSC master pitch
    e.setParameter (90, 1.0f);
    e.setParameter (91, 0.5f);
    e.setParameter (92, 3.0f); // MOD 3: vibrato -> OSC master pitch
    e.setParameter (94, 1.0f);
    e.setParameter (95, 1.0f);
}
} // namespace benchsupport

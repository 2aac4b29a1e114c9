#pragma once
// Runs independent jobs of the wave bank's build and load on a few short-lived threads.
#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace wavebank
{
/** Runs job(0 .. jobCount-1) on `threads` threads (0: one per hardware thread). */
inline void parallelFor (int jobCount, unsigned threads, const std::function<void (int)>& job)
{
    if (threads == 0)
        threads = std::max (1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned> (threads, (unsigned)jobCount);
    std::atomic<int> next{0};
    auto worker = [&]
    {
        for (int j; (j = next.fetch_add (1, std::memory_order_relaxed)) < jobCount;)
            job (j);
    };
    std::vector<std::thread> pool;
    try
    {
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back (worker);
    }
    catch (const std::system_error&)
    {
        // Fewer threads than asked: the ones we have (and this one) do all the jobs.
    }
    worker();
    for (auto& t : pool)
        t.join();
}

} // namespace wavebank

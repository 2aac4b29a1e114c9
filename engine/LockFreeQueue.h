#pragma once
// A bounded ring of timed entries with several producers and one consumer (the render).
//
// Producers (any thread, including the audio thread) claim a slot with a compare-and-swap on
// the claim index, fill it, then publish it with a release store of the slot's sequence mark.
// No producer ever waits for another: a producer that finds the ring full drops its entry.
// The consumer (audio thread only) takes entries in claim order and stops at the first slot
// that is claimed but not yet published, so it never waits either.
//
// Capacity is a power of two; as in a classic ring one slot stays free, so a ring of N slots
// holds at most N - 1 pending entries. The claim and read indices count entries (wrapping at
// 2^32) and are masked only to address a slot.
#include <atomic>
#include <cstdint>
#include <memory>

/** No hooks: what every ring of the engine and the effect units uses. */
struct NoRingHooks
{
    /** Called by a producer between its fullness check and its compare-and-swap of the claim
        index (a test stalls a producer there). */
    static void beforeClaim() noexcept {}
};

template <typename Entry, typename Hooks = NoRingHooks> class LockFreeQueue
{
public:
    explicit LockFreeQueue (uint32_t capacityPowerOfTwo)
        : mask (capacityPowerOfTwo - 1), slots (new Slot[capacityPowerOfTwo])
    {
        // capacity must be a power of two
        for (uint32_t i = 0; i < capacityPowerOfTwo; ++i)
            slots[i].published.store (false, std::memory_order_relaxed);
    }

    LockFreeQueue (const LockFreeQueue&) = delete;
    LockFreeQueue& operator= (const LockFreeQueue&) = delete;

    uint32_t capacity() const noexcept { return mask + 1; }

    /** Any thread. Returns false (and drops the entry) when the ring is full. */
    bool push (const Entry& entry) noexcept
    {
        // The indices count entries and are masked only to address a slot: a producer that was
        // held up between its load and its compare-and-swap while the ring went round a whole
        // capacity or more finds a changed index and tries again (a masked index would match and
        // claim a slot the consumer has not freed; that needs 2^32 entries now).
        uint32_t claimed = claimIndex.load (std::memory_order_relaxed);
        for (;;)
        {
            if (claimed - readIndex.load (std::memory_order_acquire) >= mask)
            {
                // Full, or this thread's view of the claim index is older than the read index.
                const uint32_t now = claimIndex.load (std::memory_order_relaxed);
                if (now == claimed)
                    return false;
                claimed = now;
                continue;
            }
            Hooks::beforeClaim();
            if (claimIndex.compare_exchange_weak (claimed, claimed + 1, std::memory_order_acq_rel,
                                                  std::memory_order_relaxed))
                break;
        }
        Slot& slot = slots[claimed & mask];
        slot.entry = entry;
        slot.published.store (true, std::memory_order_release);
        return true;
    }

    /** Consumer only: the oldest published entry, or null when none is ready. */
    const Entry* front() const noexcept
    {
        const Slot& slot = slots[readIndex.load (std::memory_order_relaxed) & mask];
        return slot.published.load (std::memory_order_acquire) ? &slot.entry : nullptr;
    }

    /** Consumer only: releases the entry returned by front(). */
    void pop() noexcept
    {
        const uint32_t r = readIndex.load (std::memory_order_relaxed);
        slots[r & mask].published.store (false, std::memory_order_relaxed);
        readIndex.store (r + 1, std::memory_order_release);
    }

    /** Consumer only: discards every published entry. */
    void clear() noexcept
    {
        while (front() != nullptr)
            pop();
    }

    /** Any thread, approximate: entries claimed and not yet consumed. */
    uint32_t size() const noexcept
    {
        const uint32_t read = readIndex.load (std::memory_order_acquire);
        const uint32_t pending = claimIndex.load (std::memory_order_acquire) - read;
        return pending < mask ? pending : mask;
    }

private:
    struct Slot
    {
        Entry entry{};
        std::atomic<bool> published{false};
    };

    const uint32_t mask;
    std::unique_ptr<Slot[]> slots;
    alignas (64) std::atomic<uint32_t> claimIndex{0};
    alignas (64) std::atomic<uint32_t> readIndex{0};
};

#pragma once
// A replacement of the global operator new / delete (and of malloc and its relatives, which the
// framework's containers use) that counts the allocations made on one
// thread while counting is switched on there. Link CountingAllocator.cpp only into the test
// binaries that use it: it replaces the allocator for the whole executable.
//
//     zeltest::AllocationCounter counter;   // counts on the constructing thread
//     processor.processBlock (buffer, midi);
//     EXPECT_EQ (counter.stop(), 0);
#include <cstddef>

namespace zeltest
{
class AllocationCounter
{
public:
    /** Starts counting allocations made by the calling thread. */
    AllocationCounter() noexcept;
    ~AllocationCounter();

    /** Stops counting (if still counting) and returns the number of allocations. */
    long stop() noexcept;
    /** Allocations counted so far. */
    long count() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    long startCount;
    long stoppedCount = -1;
};

/** Allocations that code in [begin, end) makes itself are not counted: a test that hosts a
    plug-in counts what the plug-in allocates, not what the host around it does. */
void ignoreAllocationsFrom (const void* begin, const void* end) noexcept;

/** Number of allocations counted on any thread since the process started. */
long countedAllocations() noexcept;
} // namespace zeltest

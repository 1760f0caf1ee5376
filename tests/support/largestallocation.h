#pragma once

// The largest single heap block asked for, by any thread, while a
// LargestAllocation lives. It listens through the sanitizer's allocation
// hooks, so it sees only in the sanitizer build (the one the test command
// runs); elsewhere, or when the sanitizer refuses the hook, works() is
// false.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_LARGEST_ALLOCATION_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TV_LARGEST_ALLOCATION_HOOKS 1
#endif

#ifdef TV_LARGEST_ALLOCATION_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

#include <atomic>
#include <cstddef>

namespace tvtest {

class LargestAllocation
{
public:
    LargestAllocation()
    {
        installHook();
        largestSeen().store(0);
        watching().store(true);
    }
    ~LargestAllocation() { watching().store(false); }
    LargestAllocation(const LargestAllocation &) = delete;
    LargestAllocation &operator=(const LargestAllocation &) = delete;

    static bool works() { return installHook(); }

    std::size_t bytes() const { return largestSeen().load(); }

private:
    static std::atomic<bool> &watching()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<std::size_t> &largestSeen()
    {
        static std::atomic<std::size_t> largest{0};
        return largest;
    }
    static void onAllocation(const volatile void *, std::size_t size)
    {
        if (!watching().load(std::memory_order_relaxed))
            return;
        std::size_t seen = largestSeen().load(std::memory_order_relaxed);
        while (size > seen && !largestSeen().compare_exchange_weak(seen, size)) {
        }
    }
    static void onRelease(const volatile void *) {}
    static bool installHook()
    {
#ifdef TV_LARGEST_ALLOCATION_HOOKS
        // The sanitizer takes a few hooks, each with both halves, and never
        // removes one: install ours once.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
        return installed;
#else
        return false;
#endif
    }
};

} // namespace tvtest

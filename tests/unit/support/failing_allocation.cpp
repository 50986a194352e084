// The test program's own operator new, so that a test can make large
// allocations fail. Unarmed, it allocates like the standard one.
#include "support/failing_allocation.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> failFromBytes{SIZE_MAX};
std::atomic<bool> failOnce{false};
}  // namespace

namespace tallyvox::testing {
FailingAllocation::FailingAllocation(std::size_t fromBytes, Times times) {
    failOnce = times == Times::Once;
    failFromBytes = fromBytes;
}
FailingAllocation::~FailingAllocation() { failFromBytes = SIZE_MAX; }
}  // namespace tallyvox::testing

void* operator new(std::size_t bytes) {
    if (bytes >= failFromBytes.load(std::memory_order_relaxed)) {
        if (failOnce) failFromBytes = SIZE_MAX;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

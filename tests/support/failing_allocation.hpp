// Running out of memory on demand: while armed, every allocation of at least the
// given size throws std::bad_alloc. Defined once, in failing_allocation.cpp.
#pragma once

#include <cstddef>

namespace tallyvox::testing {

class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t fromBytes);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

}  // namespace tallyvox::testing

// Running out of memory on demand: while armed, every allocation of at least the
// given size throws std::bad_alloc, or only the first one when armed for once.
// Defined once, in failing_allocation.cpp.
#pragma once

#include <cstddef>

namespace tallyvox::testing {

class FailingAllocation {
public:
    enum class Times { Every, Once };
    explicit FailingAllocation(std::size_t fromBytes, Times times = Times::Every);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

}  // namespace tallyvox::testing

// Which lanes of platform/vector_lanes.hpp this machine runs, and the choice
// among the ways of doing one job on each: the one place that asks the
// processor. The base lane runs wherever the build has it; the wide lane only
// where the processor has it.
#pragma once

#include <vector>

#include "platform/vector_lanes.hpp"

namespace tallyvox::platform::bytes {

// Whether the processor runs the wide lane; asked of it once.
bool wideLaneRuns();

// The name of the wide lane, for the tests and the benchmarks.
const char* wideLaneName();

template <class Way>
struct LaneWay {
    const char* name;
    Way way;
};

// One job's ways, by lane: the plain loop, the base lane's and the wide
// lane's; a lane the build lacks is given as nullptr.
template <class Way>
struct LaneWays {
    Way plain;
    Way base;
    Way wide;
};

// Every way this machine runs, the plain one first, the fastest last.
template <class Way>
std::vector<LaneWay<Way>> waysThisMachineRuns(const LaneWays<Way>& ways) {
    std::vector<LaneWay<Way>> runs{{"plain", ways.plain}};
#if defined(TALLYVOX_HAS_BASE_LANE)
    if (ways.base != nullptr) runs.push_back({BaseLane::kName, ways.base});
#endif
    if (ways.wide != nullptr && wideLaneRuns()) runs.push_back({wideLaneName(), ways.wide});
    return runs;
}

// The fastest way this machine runs.
template <class Way>
Way fastestWay(const LaneWays<Way>& ways) {
    return waysThisMachineRuns(ways).back().way;
}

}  // namespace tallyvox::platform::bytes

#include "platform/lane_choice.hpp"

namespace tallyvox::platform::bytes {

bool wideLaneRuns() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool runs = [] {
        __builtin_cpu_init();  // may run before the library's own start-up has asked
        return bool(__builtin_cpu_supports("avx2"));
    }();
    return runs;
#else
    return false;
#endif
}

const char* wideLaneName() { return "avx2"; }

}  // namespace tallyvox::platform::bytes

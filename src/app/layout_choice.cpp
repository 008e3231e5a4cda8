#include "app/layout_choice.h"

namespace {
constexpr int64_t clock_period = 20;
}

std::string choose_layout(const std::vector<std::string>& arguments, int64_t now_seconds) {
    if (arguments.size() == 1 && arguments.front() == "-b") {
        return first_alternate_layout;
    }
    // A negative clock gives a negative remainder, which falls to the main layout.
    const int64_t r = now_seconds % clock_period;
    if (r == 0 || r == 1) {
        return first_alternate_layout;
    }
    if (r == 2) {
        return second_alternate_layout;
    }
    return main_layout;
}

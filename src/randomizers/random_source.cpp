#include "randomizers/random_source.h"

#include <stdexcept>

namespace {

// The engine's own range is [1, modulus - 1]; a draw works on step() - 1, 0 to this value.
constexpr uint32_t engine_range = Minstd_engine::modulus - 2;

}  // namespace

Minstd_engine::Minstd_engine(uint64_t clock_nanoseconds) {
    const auto low_bits = static_cast<uint32_t>(clock_nanoseconds);
    state_ = low_bits % modulus;
    if (state_ == 0) {
        state_ = 1;
    }
}

uint32_t Minstd_engine::step() {
    // The product needs up to 46 bits.
    state_ = static_cast<uint32_t>(uint64_t{multiplier} * state_ % modulus);
    return state_;
}

int32_t Minstd_engine::draw(int32_t a, int32_t b) {
    const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    if (range > engine_range) {
        throw std::invalid_argument("Minstd_engine::draw: empty or too wide range");
    }
    uint32_t offset;
    if (range < engine_range) {
        // Scale down, rejecting the top values that would make the result uneven.
        const uint32_t choices = range + 1;
        const uint32_t scaling = engine_range / choices;
        const uint32_t past = choices * scaling;
        uint32_t r;
        do {
            r = step() - 1;
        } while (r >= past);
        offset = r / scaling;
    } else {
        offset = step() - 1;
    }
    return static_cast<int32_t>(int64_t{a} + offset);
}

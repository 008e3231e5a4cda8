// The fixed pseudo-random sequence behind the sample data: the same bytes on every run.
#pragma once

#include <cstdint>

namespace sample {

class Sample_random {
  public:
    explicit Sample_random(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}

    // xorshift32: small, portable and plenty for filler bytes.
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    uint8_t byte() { return static_cast<uint8_t>(next() >> 24); }

    // A value in [0, bound); bound must not be 0.
    uint32_t below(uint32_t bound) { return next() % bound; }

  private:
    uint32_t state_;
};

}  // namespace sample

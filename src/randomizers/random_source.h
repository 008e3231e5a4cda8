// The two random sources of the randomizers and the job clock that seeds them.
#pragma once

#include <cstddef>
#include <cstdint>

// Stands in for the wall clock during one job, so that a seed fixes every draw: every
// seconds reading gives the seed; the k-th nanosecond reading gives seed * 1e9 + k.
class Job_clock {
  public:
    explicit Job_clock(uint32_t seed) : seed_(seed) {}
    uint32_t seed() const { return seed_; }
    uint32_t seconds() const { return seed_; }
    uint64_t next_nanoseconds() { return uint64_t{seed_} * 1'000'000'000ULL + readings_++; }

  private:
    uint32_t seed_;
    uint64_t readings_ = 0;
};

// Source A: the Windows runtime's rand()/srand() recurrence, 0..32767.
class Source_a {
  public:
    static constexpr int rand_max = 32767;
    // A draw modulo a pool size never reaches positions from this one on.
    static constexpr std::size_t value_count = rand_max + 1;
    void srand(uint32_t seed) { state_ = seed; }
    int rand() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

  private:
    uint32_t state_ = 1;
};

// Source B: the minimal standard engine, x <- 16807 x mod 2147483647, with the exact
// rejection draw of a uniform integer in [a, b].
class Minstd_engine {
  public:
    static constexpr uint32_t modulus = 2147483647;
    static constexpr uint32_t multiplier = 16807;

    // Seeds from a nanosecond clock reading: its low 32 bits mod 2147483647, 0 becomes 1.
    explicit Minstd_engine(uint64_t clock_nanoseconds);

    uint32_t state() const { return state_; }
    uint32_t step();
    // Uniform in [a, b], a <= b, b - a <= 2147483645.
    int32_t draw(int32_t a, int32_t b);

  private:
    uint32_t state_;
};

// The random state of one job: its clock and its source A.
struct Job_random {
    explicit Job_random(uint32_t seed) : clock(seed) {}

    // srand(time(nullptr)) on the job clock.
    void reseed() { source_a.srand(clock.seconds()); }
    // A fresh source B engine, seeded from the next nanosecond reading.
    Minstd_engine make_engine() { return Minstd_engine(clock.next_nanoseconds()); }

    Job_clock clock;
    Source_a source_a;
};

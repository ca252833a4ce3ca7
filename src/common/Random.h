// The program's one pseudo-random generator: reals uniform in [0, 1), re-seeded by the picker at
// every image cycle. A small fixed algorithm (splitmix64) so that the same seed gives the same
// rain on every platform and compiler.
#pragma once

#include <cstdint>

namespace sorvane {

class Random {
  public:
    explicit Random(std::int64_t seed = 0) { Seed(seed); }

    void Seed(std::int64_t seed) { state_ = static_cast<std::uint64_t>(seed); }

    double Next()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

    // floor(Next() * n): an integer from 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() * n); }

  private:
    std::uint64_t state_ = 0;
};

} // namespace sorvane

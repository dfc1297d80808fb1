// SplitMix64, written out in full: the random numbers of random play, the same on every compiler,
// library and machine, so that the native tools and the pages in WebAssembly count the same escapes.
#pragma once

#include <cstdint>

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }

    // One of `count` (at least 1) choices, from the draw's high 32 bits scaled: whole numbers alone.
    std::uint32_t below(std::uint32_t count) { return static_cast<std::uint32_t>((next() >> 32) * count >> 32); }

private:
    std::uint64_t state_;
};

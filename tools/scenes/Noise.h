#pragma once
// Reproducible per-pixel randomness: a pure function of (seed, frame, pixel, stream),
// so results do not depend on the order or the thread in which pixels are done.
#include <cmath>
#include <cstdint>
#include <string>

namespace scenes {

inline uint32_t hashNoise(uint32_t seed, uint32_t frame, uint32_t pixel, uint32_t stream) {
    uint64_t h = (uint64_t(seed) << 32 | frame) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(pixel) << 8 | stream) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return uint32_t(h);
}

// Uniform in [0, 1).
inline float uniformNoise(uint32_t seed, uint32_t frame, uint32_t pixel, uint32_t stream) {
    return float(hashNoise(seed, frame, pixel, stream) >> 8) * (1.0f / 16777216.0f);
}

// Roughly normal, mean 0, deviation 1 (sum of four uniforms).
inline float gaussianNoise(uint32_t seed, uint32_t frame, uint32_t pixel, uint32_t stream) {
    float sum = 0;
    for (uint32_t k = 0; k < 4; ++k) sum += uniformNoise(seed, frame, pixel, stream * 4 + k);
    return (sum - 2.0f) * 1.7320508f;
}

// A seed of a thing's own from its name (FNV-1a), for irregularity that stays the same.
inline uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

}  // namespace scenes

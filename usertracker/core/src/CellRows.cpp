#include "CellRows.h"

#include <algorithm>
#include <cmath>

#include "Segmentation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace usertracker {
namespace {

// A reading as a key whose minimum is the nearest valid one: invalid readings (0,
// and at or beyond the largest depth) become the largest key.
inline uint16_t key(uint16_t d, uint16_t maxDepth) { return d < maxDepth ? static_cast<uint16_t>(d - 1) : 0xffff; }
inline uint16_t smaller(uint16_t a, uint16_t b) { return a < b ? a : b; }
inline uint8_t onSurface(uint16_t reading, float z) {
    return reading != 0 && std::fabs(reading - z) <= Segmentation::jumpMm(z);
}

// One cell from its pixels: a and b of the upper row, c and d of the lower, left to right.
inline void cell(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t maxDepth, uint16_t& depth,
                 uint8_t& surface) {
    const uint16_t nearest =
        smaller(smaller(key(a, maxDepth), key(b, maxDepth)), smaller(key(c, maxDepth), key(d, maxDepth)));
    depth = static_cast<uint16_t>(nearest + 1);  // the largest key wraps to 0
    const float z = depth;
    surface = static_cast<uint8_t>(onSurface(a, z) | onSurface(b, z) << 1 | onSurface(c, z) << 2 |
                                   onSurface(d, z) << 3);
}

void cellsFrom(const uint16_t* row0, const uint16_t* row1, int width, uint16_t maxDepth, int first, int cells,
               uint16_t* depth, uint8_t* surface) {
    for (int k = first; k < cells; ++k) {
        const int x0 = 2 * k, x1 = std::min(x0 + 1, width - 1);
        cell(row0[x0], row0[x1], row1[x0], row1[x1], maxDepth, depth[k], surface[k]);
    }
}

#if defined(__SSE2__)

inline __m128i minU16(__m128i a, __m128i b) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    return _mm_xor_si128(_mm_min_epi16(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), bias);
}

inline __m128i keys(__m128i d, __m128i maxDepth) {
    const __m128i invalid = _mm_cmpeq_epi16(_mm_subs_epu16(maxDepth, d), _mm_setzero_si128());  // d >= maxDepth
    return _mm_or_si128(_mm_sub_epi16(d, _mm_set1_epi16(1)), invalid);                              // 0 wraps
}

// The largest whole difference from the depth still on the surface: floor(jumpMm(z)), per cell.
inline __m128i surfaceLimits(__m128i depth) {
    const __m128i zero = _mm_setzero_si128();
    const auto limit = [](__m128i z32) {
        const __m128 z = _mm_cvtepi32_ps(z32);
        const __m128 jump = _mm_add_ps(_mm_set1_ps(40.0f), _mm_mul_ps(_mm_set1_ps(0.02f), z));
        return _mm_cvttps_epi32(jump);
    };
    return _mm_packs_epi32(limit(_mm_unpacklo_epi16(depth, zero)), limit(_mm_unpackhi_epi16(depth, zero)));
}

// All ones where the reading is on the surface: nonzero, at most limit beyond the depth
// (a reading is never nearer than its cell's nearest valid one).
inline __m128i surfaceBits(__m128i reading, __m128i depth, __m128i limit) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i within = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_subs_epu16(reading, depth), limit), zero);
    return _mm_andnot_si128(_mm_cmpeq_epi16(reading, zero), within);
}

// Eight cells from sixteen pixels of each row, the same values as cell(): jumpMm in the
// same float arithmetic, whole differences compared with its floor.
void eightCells(const uint16_t* row0, const uint16_t* row1, __m128i maxDepth, uint16_t* depth, uint8_t* surface) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 8));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 8));
    const __m128i low16 = _mm_set1_epi32(0xffff);
    const __m128i v0 = minU16(keys(a0, maxDepth), keys(b0, maxDepth));
    const __m128i v1 = minU16(keys(a1, maxDepth), keys(b1, maxDepth));
    // Pairs of columns: the lower half of each 32-bit lane against the upper.
    const __m128i m0 = minU16(_mm_and_si128(v0, low16), _mm_srli_epi32(v0, 16));
    const __m128i m1 = minU16(_mm_and_si128(v1, low16), _mm_srli_epi32(v1, 16));
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i nearest = _mm_xor_si128(
        _mm_packs_epi32(_mm_sub_epi32(m0, bias32), _mm_sub_epi32(m1, bias32)), _mm_set1_epi16(static_cast<short>(0x8000)));
    const __m128i z = _mm_add_epi16(nearest, _mm_set1_epi16(1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(depth), z);

    const __m128i limit = surfaceLimits(z);
    const __m128i zLow = _mm_unpacklo_epi16(z, z), zHigh = _mm_unpackhi_epi16(z, z);
    const __m128i limitLow = _mm_unpacklo_epi16(limit, limit), limitHigh = _mm_unpackhi_epi16(limit, limit);
    const __m128i upper = _mm_packs_epi16(surfaceBits(a0, zLow, limitLow), surfaceBits(a1, zHigh, limitHigh));
    const __m128i lower = _mm_packs_epi16(surfaceBits(b0, zLow, limitLow), surfaceBits(b1, zHigh, limitHigh));
    const __m128i bits = _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi16(0x0201)),
                                      _mm_and_si128(lower, _mm_set1_epi16(0x0804)));
    const __m128i perCell = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi16(0x00ff)), _mm_srli_epi16(bits, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(surface), _mm_packus_epi16(perCell, _mm_setzero_si128()));
}

// Four cells' points stored as x y z triples.
void fourPoints(const uint16_t* depth, const float* xFactor, float yFactor, Vec3* points) {
    const __m128i z16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth));
    const __m128 z = _mm_cvtepi32_ps(_mm_unpacklo_epi16(z16, _mm_setzero_si128()));
    const __m128 x = _mm_mul_ps(_mm_loadu_ps(xFactor), z), y = _mm_mul_ps(_mm_set1_ps(yFactor), z);
    const __m128 xy01 = _mm_unpacklo_ps(x, y), xy23 = _mm_unpackhi_ps(x, y);  // x0 y0 x1 y1, x2 y2 x3 y3
    const __m128 zx = _mm_unpacklo_ps(z, x);                                   // z0 x0 z1 x1
    const __m128 first = _mm_shuffle_ps(xy01, zx, _MM_SHUFFLE(3, 0, 1, 0));   // x0 y0 z0 x1
    const __m128 y1z1 = _mm_shuffle_ps(xy01, z, _MM_SHUFFLE(1, 1, 3, 3));     // y1 y1 z1 z1
    const __m128 second = _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0)); // y1 z1 x2 y2
    const __m128 z2x3 = _mm_shuffle_ps(z, xy23, _MM_SHUFFLE(2, 2, 2, 2));      // z2 z2 x3 x3
    const __m128 y3z3 = _mm_shuffle_ps(xy23, z, _MM_SHUFFLE(3, 3, 3, 3));      // y3 y3 z3 z3
    const __m128 third = _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0));  // z2 x3 y3 z3
    float* out = &points[0].x;
    _mm_storeu_ps(out, first);
    _mm_storeu_ps(out + 4, second);
    _mm_storeu_ps(out + 8, third);
}

#endif

}  // namespace

void cellRow(const uint16_t* row0, const uint16_t* row1, int width, uint16_t maxDepth, uint16_t* depth,
             uint8_t* surface) {
    const int cells = (width + 1) / 2;
    int k = 0;
#if defined(__SSE2__)
    const __m128i maxDepths = _mm_set1_epi16(static_cast<short>(maxDepth));
    for (; 2 * k + 16 <= width; k += 8) eightCells(row0 + 2 * k, row1 + 2 * k, maxDepths, depth + k, surface + k);
#endif
    cellsFrom(row0, row1, width, maxDepth, k, cells, depth, surface);
}

void mirroredOddCellRow(const uint16_t* row0, const uint16_t* row1, int width, uint16_t maxDepth, uint16_t* depth,
                        uint8_t* surface) {
    const int cells = (width + 1) / 2;
    for (int k = 0; k < cells; ++k) {
        const int x0 = width - 1 - 2 * k, x1 = width - 1 - std::min(2 * k + 1, width - 1);
        cell(row0[x0], row0[x1], row1[x0], row1[x1], maxDepth, depth[k], surface[k]);
    }
}

void reverseCellRow(uint16_t* depth, uint8_t* surface, int cells) {
    std::reverse(depth, depth + cells);
    std::reverse(surface, surface + cells);
    for (int k = 0; k < cells; ++k)
        surface[k] = static_cast<uint8_t>(((surface[k] & 0x5) << 1) | ((surface[k] >> 1) & 0x5));
}

int cellPoints(const uint16_t* depth, const float* xFactor, float yFactor, int cells, Vec3* points) {
    int valid = 0, k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= cells; k += 4) fourPoints(depth + k, xFactor + k, yFactor, points + k);
    for (int j = 0; j < k; ++j) valid += depth[j] != 0;
#endif
    for (; k < cells; ++k) {
        const float z = depth[k];
        points[k] = {xFactor[k] * z, yFactor * z, z};
        valid += depth[k] != 0;
    }
    return valid;
}

}  // namespace usertracker

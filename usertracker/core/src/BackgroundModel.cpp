#include "BackgroundModel.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace usertracker {
namespace {

constexpr uint8_t kFartherFrames = 4;    // revealed background: ~0.13 s
constexpr uint8_t kNearerFrames = 120;   // a new static object: ~4 s
constexpr uint8_t kUnknownFrames = 4;            // a reading where nothing is known, unclaimed: ~0.13 s
constexpr uint8_t kUnknownCandidateFrames = 30;  // ... within a candidate without evidence: ~1 s
constexpr float kHeldMarginMm = 350.0f;  // this much behind a person who stood there: the scene

}  // namespace

BackgroundModel::BackgroundModel(int cellCount)
    : depth_(cellCount, 0),
      heldDepth_(cellCount, 0),
      pendingDepth_(cellCount, 0),
      nearerFrames_(cellCount, 0),
      fartherFrames_(cellCount, 0) {}

void BackgroundModel::learnUnknown(int i, uint16_t z, bool candidate) {
    const uint16_t held = heldDepth_[i];
    if (held != 0 && z >= held + kHeldMarginMm) {  // behind where a person stood: revealed
        depth_[i] = z;
        return;
    }
    uint16_t& pending = pendingDepth_[i];
    if (pending == 0 || std::abs(static_cast<int>(z) - pending) > marginMm(z)) {
        pending = z;
        nearerFrames_[i] = 0;
        return;
    }
    if (++nearerFrames_[i] < (candidate ? kUnknownCandidateFrames : kUnknownFrames)) return;
    depth_[i] = z;
    nearerFrames_[i] = 0;
}

void BackgroundModel::updateCell(int i, uint16_t z, uint8_t owner) {
    uint16_t& bg = depth_[i];
    if (owner == kPersonCell) {
        // The farthest person seen there: someone passing in front does not hide them.
        if (bg == 0 && z > heldDepth_[i]) heldDepth_[i] = z;
        pendingDepth_[i] = 0;
        return;
    }
    if (z == 0) return;
    if (bg == 0) {
        learnUnknown(i, z, owner == kCandidateCell);
        return;
    }
    const float margin = marginMm(z);
    if (z > bg + margin) {
        nearerFrames_[i] = 0;
        if (++fartherFrames_[i] >= kFartherFrames) {
            bg = z;
            fartherFrames_[i] = 0;
        }
    } else if (z + margin < bg) {
        fartherFrames_[i] = 0;
        if (++nearerFrames_[i] >= kNearerFrames) {
            bg = z;
            nearerFrames_[i] = 0;
        }
    } else {
        nearerFrames_[i] = 0;
        fartherFrames_[i] = 0;
        bg = static_cast<uint16_t>(bg + (static_cast<int>(z) - static_cast<int>(bg)) / 8);
    }
}

#if defined(__SSE2__)

namespace {

// Unsigned 32-bit lanes (at most 65535) packed to 16 bits: SSE2 packs signed only.
inline __m128i packUnsigned(__m128i low, __m128i high) {
    const __m128i bias = _mm_set1_epi32(0x8000);
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias)),
                         _mm_set1_epi16(static_cast<short>(0x8000)));
}

// Four known cells (32-bit lanes): farther and nearer than the margin (all ones), and
// the scene moved an eighth of the way to the reading (the division truncating as in C++).
inline void fourSteps(__m128i z32, __m128i bg32, __m128i& farther, __m128i& nearer, __m128i& blended) {
    const __m128 z = _mm_cvtepi32_ps(z32), bg = _mm_cvtepi32_ps(bg32);
    const __m128 margin = _mm_add_ps(_mm_set1_ps(50.0f), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(6.0e-6f), z), z));
    farther = _mm_castps_si128(_mm_cmpgt_ps(z, _mm_add_ps(bg, margin)));
    nearer = _mm_castps_si128(_mm_cmplt_ps(_mm_add_ps(z, margin), bg));
    const __m128i d = _mm_sub_epi32(z32, bg32);
    const __m128i towardZero = _mm_add_epi32(d, _mm_and_si128(_mm_srai_epi32(d, 31), _mm_set1_epi32(7)));
    blended = _mm_add_epi32(bg32, _mm_srai_epi32(towardZero, 3));
}

inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace

// updateCell for cells i to i + 7 at once, unless one of them is to be learned where
// nothing is known (returns false, nothing changed): that is left to updateCell.
bool BackgroundModel::updateEight(int i, const uint16_t* depth, const uint8_t* owned) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1);
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i));
    const __m128i bg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth_.data() + i));
    const __m128i owner =
        owned != nullptr ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(owned + i)), zero) : zero;
    const __m128i person = _mm_cmpeq_epi16(owner, _mm_set1_epi16(kPersonCell));
    const __m128i reading = _mm_andnot_si128(_mm_cmpeq_epi16(z, zero), ones);
    const __m128i unknown = _mm_cmpeq_epi16(bg, zero);
    if (_mm_movemask_epi8(_mm_andnot_si128(person, _mm_and_si128(reading, unknown))) != 0) return false;

    // A person's cells: the farthest of them held where the scene is unknown, nothing waited on.
    uint16_t* heldAt = heldDepth_.data() + i;
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heldAt));
    const __m128i beyondHeld = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_subs_epu16(z, held), zero), ones);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(heldAt),
                     select(_mm_and_si128(person, _mm_and_si128(unknown, beyondHeld)), z, held));
    uint16_t* pendingAt = pendingDepth_.data() + i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pendingAt),
                     _mm_andnot_si128(person, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pendingAt))));

    // Everyone else's cells with a reading, where the scene is known.
    const __m128i known = _mm_andnot_si128(person, _mm_andnot_si128(unknown, reading));
    __m128i fartherLow, fartherHigh, nearerLow, nearerHigh, blendedLow, blendedHigh;
    fourSteps(_mm_unpacklo_epi16(z, zero), _mm_unpacklo_epi16(bg, zero), fartherLow, nearerLow, blendedLow);
    fourSteps(_mm_unpackhi_epi16(z, zero), _mm_unpackhi_epi16(bg, zero), fartherHigh, nearerHigh, blendedHigh);
    const __m128i farther = _mm_and_si128(known, _mm_packs_epi32(fartherLow, fartherHigh));
    const __m128i nearer = _mm_and_si128(known, _mm_packs_epi32(nearerLow, nearerHigh));
    const __m128i alike = _mm_andnot_si128(_mm_or_si128(farther, nearer), known);
    uint8_t* fartherAt = fartherFrames_.data() + i;
    uint8_t* nearerAt = nearerFrames_.data() + i;
    const __m128i fartherCount =
        _mm_add_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fartherAt)), zero), _mm_set1_epi16(1));
    const __m128i nearerCount =
        _mm_add_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(nearerAt)), zero), _mm_set1_epi16(1));
    const __m128i fartherDone = _mm_and_si128(farther, _mm_cmpgt_epi16(fartherCount, _mm_set1_epi16(kFartherFrames - 1)));
    const __m128i nearerDone = _mm_and_si128(nearer, _mm_cmpgt_epi16(nearerCount, _mm_set1_epi16(kNearerFrames - 1)));
    // A count goes on where its own side was seen, restarts on the other side, on a
    // reading alike and once it replaced the scene; other cells keep theirs.
    const __m128i keepFarther = _mm_andnot_si128(known, _mm_sub_epi16(fartherCount, _mm_set1_epi16(1)));
    const __m128i keepNearer = _mm_andnot_si128(known, _mm_sub_epi16(nearerCount, _mm_set1_epi16(1)));
    const __m128i newFarther = _mm_or_si128(_mm_andnot_si128(fartherDone, _mm_and_si128(farther, fartherCount)), keepFarther);
    const __m128i newNearer = _mm_or_si128(_mm_andnot_si128(nearerDone, _mm_and_si128(nearer, nearerCount)), keepNearer);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(fartherAt), _mm_packus_epi16(newFarther, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(nearerAt), _mm_packus_epi16(newNearer, zero));
    const __m128i blended = packUnsigned(blendedLow, blendedHigh);
    const __m128i scene = select(_mm_or_si128(fartherDone, nearerDone), z, select(alike, blended, bg));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(depth_.data() + i), scene);
    return true;
}

#endif

void BackgroundModel::update(const DepthCells& cells, const uint8_t* owned) {
    const int n = cells.count();
    const uint16_t* depth = cells.depths();
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        if (updateEight(i, depth, owned)) continue;
        for (int k = i; k < i + 8; ++k) updateCell(k, depth[k], owned != nullptr ? owned[k] : kNobodysCell);
    }
#endif
    for (; i < n; ++i) updateCell(i, depth[i], owned != nullptr ? owned[i] : kNobodysCell);
}

}  // namespace usertracker

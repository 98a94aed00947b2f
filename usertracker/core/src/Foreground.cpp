/*
 * Decides for each cell whether it is foreground and whether a held depth stands in for an unknown
 * background. classifyForeground goes row by row, handing batches of eight cells to eightCells
 * where SSE2 is available and the rest of the row to classifyCell. Both paths apply the same
 * rules, so a change to one must be made in the other, or the verdict would depend on a cell's
 * column.
 */
#include "Foreground.h"

#include "Segmentation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace usertracker {
namespace {

void classifyCell(const DepthCells& cells, const FloorPlane& floor, const BackgroundModel& background, int i,
                  uint8_t* foreground, uint8_t* personsPlace) {
    const uint16_t z = cells.depth(i);
    const uint16_t held = background.held(i);
    bool fg = false;
    // The floor test comes first and overrules the background: a cell on the floor stays out even
    // if it is nearer than the known scene.
    if (z != 0 && !floor.onFloor(cells.point(i)))
        fg = background.known(i) ? background.isNearer(i, z) : held == 0 || z < held + Segmentation::kSameBodyMm;
    foreground[i] = fg;
    personsPlace[i] = held != 0;
}

#if defined(__SSE2__)

// The floats of the operations above in the same order (no fused multiply-adds):
// the same verdict to the last bit.
struct FloorTerms {
    // known is a bit mask, all ones or all zeros in each lane, and is only ever combined bitwise,
    // not used as a number.
    __m128 known, nx, ny, nz, offset;
};

// All ones in each 32-bit lane whose cell is clearly not floor and is foreground, given
// the four cells' depths z (non-zero lanes only matter), background depths bg and held depths.
inline __m128i fourForeground(__m128i z32, __m128i bg32, __m128i held32, __m128 xf, __m128 yf, const FloorTerms& f) {
    const __m128 z = _mm_cvtepi32_ps(z32), bg = _mm_cvtepi32_ps(bg32), held = _mm_cvtepi32_ps(held32);
    const __m128 x = _mm_mul_ps(xf, z), y = _mm_mul_ps(yf, z);
    const __m128 height =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(f.nx, x), _mm_mul_ps(f.ny, y)), _mm_mul_ps(f.nz, z)), f.offset);
    // Repeats floorToleranceMm: at 2000 mm it gives 35 + 12 = 47 mm. The height is signed, so
    // points below the plane count as floor too.
    const __m128 tolerance = _mm_add_ps(_mm_set1_ps(35.0f), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(3.0e-6f), z), z));
    const __m128 onFloor = _mm_and_ps(f.known, _mm_cmplt_ps(height, tolerance));
    // The margin grows with the square of the depth: at 2000 mm it is 50 + 24 = 74 mm, so the
    // background must lie beyond 2074 mm.
    const __m128 margin = _mm_add_ps(_mm_set1_ps(50.0f), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(6.0e-6f), z), z));
    const __m128 nearer = _mm_cmplt_ps(_mm_add_ps(z, margin), bg);
    const __m128 besideHeld = _mm_or_ps(_mm_cmpeq_ps(held, _mm_setzero_ps()),
                                        _mm_cmplt_ps(z, _mm_add_ps(held, _mm_set1_ps(Segmentation::kSameBodyMm))));
    const __m128 known = _mm_cmpneq_ps(bg, _mm_setzero_ps());
    // A background of 0 means unknown. Known lanes take the nearer test and the others the held
    // test, which also passes where nothing is held.
    const __m128 fg = _mm_or_ps(_mm_and_ps(known, nearer), _mm_andnot_ps(known, besideHeld));
    return _mm_castps_si128(_mm_andnot_ps(onFloor, fg));
}

// Eight cells from i on, all in one row (yf its factor, xf the columns' from the first).
void eightCells(const uint16_t* depth, const uint16_t* bgDepth, const uint16_t* heldDepth, const float* xf, float yf,
                const FloorTerms& f, uint8_t* foreground, uint8_t* personsPlace) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
    const __m128i bg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgDepth));
    const __m128i unknown = _mm_cmpeq_epi16(bg, zero);
    // Held depths are blanked wherever the background is known, so they affect neither the verdict
    // nor personsPlace there.
    const __m128i held = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(heldDepth)), unknown);
    const __m128 yfs = _mm_set1_ps(yf);
    // Interleaving with zeros widens the unsigned 16-bit depths to 32 bits without a sign. The low
    // half is cells 0 to 3 and the high half cells 4 to 7, hence xf + 4 below.
    const __m128i low = fourForeground(_mm_unpacklo_epi16(z, zero), _mm_unpacklo_epi16(bg, zero),
                                       _mm_unpacklo_epi16(held, zero), _mm_loadu_ps(xf), yfs, f);
    const __m128i high = fourForeground(_mm_unpackhi_epi16(z, zero), _mm_unpackhi_epi16(bg, zero),
                                        _mm_unpackhi_epi16(held, zero), _mm_loadu_ps(xf + 4), yfs, f);
    // Saturated packing keeps -1 and 0 as they are, so the masks survive narrowing. Cells without
    // a reading are cleared here, since fourForeground does not check for them.
    const __m128i fg = _mm_andnot_si128(_mm_cmpeq_epi16(z, zero), _mm_packs_epi32(low, high));
    const __m128i place = _mm_andnot_si128(_mm_cmpeq_epi16(held, zero), _mm_set1_epi16(-1));
    // Masking with one turns 0xFF into the 1 that classifyCell writes, and only eight bytes are
    // stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(foreground), _mm_and_si128(_mm_packs_epi16(fg, zero), one));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(personsPlace), _mm_and_si128(_mm_packs_epi16(place, zero), one));
}

#endif

}  // namespace

void classifyForeground(const DepthCells& cells, const FloorPlane& floor, const BackgroundModel& background,
                        uint8_t* foreground, uint8_t* personsPlace) {
    const int w = cells.width();
#if defined(__SSE2__)
    const Plane& plane = floor.plane();
    const FloorTerms terms{_mm_castsi128_ps(_mm_set1_epi32(floor.known() ? -1 : 0)), _mm_set1_ps(plane.normal.x),
                           _mm_set1_ps(plane.normal.y), _mm_set1_ps(plane.normal.z), _mm_set1_ps(plane.offset)};
#endif
    for (int cy = 0; cy < cells.height(); ++cy) {
        const int rowStart = cy * w;
        int cx = 0;
#if defined(__SSE2__)
        // A batch never crosses the row's end, as its cells share one row factor: with 325
        // columns, 40 batches cover 320 and the scalar loop takes the last 5.
        for (; cx + 8 <= w; cx += 8) {
            const int i = rowStart + cx;
            eightCells(cells.depths() + i, background.depths() + i, background.heldDepths() + i,
                       cells.xFactors() + cx, cells.yFactor(cy), terms, foreground + i, personsPlace + i);
        }
#endif
        for (; cx < w; ++cx) classifyCell(cells, floor, background, rowStart + cx, foreground, personsPlace);
    }
}

}  // namespace usertracker

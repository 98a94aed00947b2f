#include "ofxImageGenerator.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

void convertPixels(const unsigned char* rgb, int count, unsigned char* rgba) {
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 |
                               static_cast<uint32_t>(rgb[2]) << 16 | 0xff000000u;
        std::memcpy(rgba, &pixel, 4);
        rgb += 3;
        rgba += 4;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per byte shuffle. Each load reads 16 bytes for the 12 it uses, so
// the last pixels, whose load would pass the end, are left to the plain loop.
__attribute__((target("ssse3"))) void convertWithShuffle(const unsigned char* rgb, int count, unsigned char* rgba) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 6 <= count; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * i), _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    convertPixels(rgb + 3 * i, count - i, rgba + 4 * i);
}
#endif

}  // namespace

void ofxRgbToRgba(const unsigned char* rgb, int count, unsigned char* rgba) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        convertWithShuffle(rgb, count, rgba);
        return;
    }
#endif
    convertPixels(rgb, count, rgba);
}

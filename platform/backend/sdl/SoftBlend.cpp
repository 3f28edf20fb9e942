/*
 * Blends or copies rectangles of 32-bit pixels in memory, one row after another. A blended row
 * goes first to an eight-pixel AVX2 loop where the processor has it, then to a four-pixel SSE2
 * loop, and what remains is done pixel by pixel; x carries on from one loop to the next. All three
 * round alike, so a pixel's result does not depend on which loop reached it. A change to the
 * arithmetic in one must be made in the others too.
 */
#include "platform/backend/sdl/SoftBlend.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define EGG_BLEND_AVX2 1
#endif

namespace engine {

namespace {

// x / 255 rounded to the nearest, exact for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
  // For 200 * 128 = 25600: adding 128 gives 25728, its high byte 100 is added, and 25828 >> 8 is
  // 100 (25600 / 255 is 100.4).
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The reference for one pixel; the vector loop computes the very same integers.
inline uint32_t BlendOne(uint32_t s, uint32_t d, Tint t, bool tinted) {
  uint32_t a = s >> 24, sb = s & 0xff, sg = (s >> 8) & 0xff, sr = (s >> 16) & 0xff;
  if (tinted) {
    sb = Div255(sb * t.b);
    sg = Div255(sg * t.g);
    sr = Div255(sr * t.r);
    a = Div255(a * t.a);
  }
  // The tint can also bring a faint alpha down to 0: 1 * 100 / 255 rounds to 0.
  if (a == 0) return d;
  const uint32_t ia = 255 - a;
  uint32_t ob = Div255(sb * a + (d & 0xff) * ia);
  uint32_t og = Div255(sg * a + ((d >> 8) & 0xff) * ia);
  uint32_t orr = Div255(sr * a + ((d >> 16) & 0xff) * ia);
  // An opaque destination stays opaque: with a = 128 the sum is 255 * 128 + 255 * 127 = 65025,
  // which gives 255.
  uint32_t oa = Div255(255 * a + (d >> 24) * ia);
  return ob | (og << 8) | (orr << 16) | (oa << 24);
}

#if defined(__SSE2__)
inline __m128i Div255x8(__m128i x) {
  // Fits unsigned 16-bit lanes: at most 65025 + 128 + 254 = 65407. The shifts must be logical, as
  // lanes above 32767 would count as negative.
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16-bit lanes (b g r a b g r a): tint, then blend onto d.
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i tint, bool tinted) {
  if (tinted) s = Div255x8(_mm_mullo_epi16(s, tint));
  // 0xFF picks lane 3 of each half four times, so every channel is multiplied by its own pixel's
  // alpha. This comes after the tint, which scales alpha as well.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // The alpha lane blends 255 (the source covers) against the destination's alpha.
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Overwrites the source alpha with 255, so it has to follow the copy into a.
  s = _mm_or_si128(_mm_andnot_si128(_mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0), s), alphaLanes);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
#endif

#if defined(EGG_BLEND_AVX2)
// The same as the four-pixel loop, eight at a time where the processor has AVX2 (the 16-bit
// lanes stay within each half, as unpack and pack do).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendFour(__m256i s, __m256i d, __m256i tint, bool tinted) {
  if (tinted) s = Div255x16(_mm256_mullo_epi16(s, tint));
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  // The arguments run from the highest lane down, so the -1s land in lanes 3, 7, 11 and 15: the
  // alphas.
  const __m256i alphaLane = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  s = _mm256_or_si256(_mm256_andnot_si256(alphaLane, s), _mm256_and_si256(alphaLane, _mm256_set1_epi16(255)));
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

// Blends whole groups of eight; returns how many pixels it did.
__attribute__((target("avx2"))) int BlendRowAvx2(uint32_t* dst, const uint32_t* src, int w, Tint t, bool tinted) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // Listed from the highest lane down, which gives b g r a from the lowest, as the unpacked pixels
  // have it.
  const __m256i tint = _mm256_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    __m256i alpha = _mm256_and_si256(s, alphaMask);
    // The mask has one bit per byte, so all 32 set means that all eight alphas are 0 and dst can
    // stay unread.
    if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero))) == 0xFFFFFFFFu) continue;
    // Storing the source unchanged is right only without a tint, which could alter its colours or
    // its alpha.
    if (!tinted && static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask))) == 0xFFFFFFFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), s);
      continue;
    }
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
    // Unpacking works within each 128-bit half: lo gets pixels 0, 1, 4, 5 and hi gets 2, 3, 6, 7.
    // The pack below works the same way and puts them back in order.
    __m256i lo = BlendFour(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), tint, tinted);
    __m256i hi = BlendFour(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), tint, tinted);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_packus_epi16(lo, hi));
  }
  // A multiple of eight, from which the caller goes on: 16 for a width of 21.
  return x;
}

bool HasAvx2() {
  // Asked once and kept, since this is called for rows again and again.
  static const bool has = [] {
    __builtin_cpu_init();  // may run before the constructors that would have done it
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

void BlendRow(uint32_t* dst, const uint32_t* src, int w, Tint t) {
  const bool tinted = !t.white();
  int x = 0;
#if defined(EGG_BLEND_AVX2)
  // A row of 15 pixels splits into 8 here, 4 in the SSE2 loop and 3 in the last one.
  if (w >= 8 && HasAvx2()) x = BlendRowAvx2(dst, src, w, t, tinted);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i tint = _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
  for (; x + 4 <= w; x += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    __m128i alpha = _mm_and_si128(s, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;  // all transparent
    if (!tinted && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);  // all opaque
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    __m128i lo = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), tint, tinted);
    __m128i hi = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), tint, tinted);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < w; ++x) {
    uint32_t s = src[x];
    if ((s >> 24) == 0) continue;
    dst[x] = !tinted && (s >> 24) == 255 ? s : BlendOne(s, dst[x], t, tinted);
  }
}

}  // namespace

void BlendPixels(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h, Tint tint) {
  // A tint alpha of 0 makes every source pixel transparent, so dst would not change. A height of 0
  // or less ends the loop below at once.
  if (w <= 0 || tint.a == 0) return;
  // Widened before multiplying, so that a row offset in a large image does not overflow int.
  for (int y = 0; y < h; ++y) BlendRow(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch, w, tint);
}

void CopyPixels(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h) {
  // A negative width would turn into a huge size_t in the memcpy.
  if (w <= 0) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch,
                static_cast<size_t>(w) * 4);
}

}  // namespace engine

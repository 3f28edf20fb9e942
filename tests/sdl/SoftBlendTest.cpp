// The software renderer's own blending: every pixel against the rounded formula, over row
// lengths that exercise the eight- and four-pixel groups and the single pixels after them.
#include "platform/backend/sdl/SoftBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using engine::Tint;

uint32_t Channel(uint32_t p, int i) { return (p >> (8 * i)) & 0xff; }

uint32_t Rounded(double v) { return static_cast<uint32_t>(std::lround(v)); }

// Straight alpha "over", the source tinted first, each step rounded to the nearest.
uint32_t Expected(uint32_t s, uint32_t d, Tint t) {
  const uint32_t tint[4] = {t.b, t.g, t.r, t.a};
  uint32_t sc[4];
  for (int i = 0; i < 4; ++i) sc[i] = Rounded(Channel(s, i) * tint[i] / 255.0);
  const uint32_t a = sc[3];
  if (a == 0) return d;
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t from = i == 3 ? 255 : sc[i];
    out |= Rounded((from * a + Channel(d, i) * (255 - a)) / 255.0) << (8 * i);
  }
  return out;
}

TEST(SoftBlendTest, EveryPixelIsTheRoundedBlendOfItsTintedSource) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<uint32_t> any(0, 0xffffffffu);
  const Tint tints[] = {{}, {255, 255, 255, 235}, {80, 200, 255, 255}, {255, 128, 0, 128}, {0, 0, 0, 1}};
  for (const Tint& t : tints) {
    for (int w : {1, 3, 4, 5, 7, 8, 9, 12, 16, 17, 31, 40}) {
      const int h = 3, srcPitch = w + 5, dstPitch = w + 3;
      std::vector<uint32_t> src(static_cast<size_t>(srcPitch * h)), dst(static_cast<size_t>(dstPitch * h));
      for (uint32_t& p : src) {
        p = any(rng);
        switch (p % 4) {  // transparent and opaque runs take their own shortcuts
          case 0: p &= 0x00ffffffu; break;
          case 1: p |= 0xff000000u; break;
          default: break;
        }
      }
      // Some groups wholly transparent or wholly opaque.
      for (int x = 0; x < w && x < 8; ++x) src[static_cast<size_t>(x)] &= 0x00ffffffu;
      for (int x = 8; x < w && x < 16; ++x) src[static_cast<size_t>(srcPitch + x)] |= 0xff000000u;
      for (uint32_t& p : dst) p = any(rng);
      const std::vector<uint32_t> before = dst;
      engine::BlendPixels(dst.data(), dstPitch, src.data(), srcPitch, w, h, t);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < dstPitch; ++x) {
          const size_t i = static_cast<size_t>(y * dstPitch + x);
          const uint32_t want = x < w ? Expected(src[static_cast<size_t>(y * srcPitch + x)], before[i], t) : before[i];
          ASSERT_EQ(dst[i], want) << "tint " << int(t.r) << "," << int(t.g) << "," << int(t.b) << "," << int(t.a)
                                  << " width " << w << " at " << x << "," << y;
        }
    }
  }
}

TEST(SoftBlendTest, OpaqueSourceReplacesAndTransparentSourceKeeps) {
  std::vector<uint32_t> dst(20, 0x80402010u);
  std::vector<uint32_t> src(20);
  for (size_t i = 0; i < src.size(); ++i) src[i] = (i % 2 ? 0xff000000u : 0x00000000u) | static_cast<uint32_t>(i * 0x010203);
  engine::BlendPixels(dst.data(), 20, src.data(), 20, 20, 1, Tint{});
  for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(dst[i], i % 2 ? src[i] : 0x80402010u) << i;
  // A fully transparent tint draws nothing at all.
  std::vector<uint32_t> kept = dst;
  engine::BlendPixels(dst.data(), 20, src.data(), 20, 20, 1, Tint{255, 255, 255, 0});
  EXPECT_EQ(dst, kept);
}

}  // namespace

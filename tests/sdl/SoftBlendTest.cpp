// The software renderer's own blending: every pixel against the rounded formula, over row
// lengths that exercise the eight- and four-pixel groups and the single pixels after them;
// and the parts of a large overlay that are drawn at all.
#include "platform/backend/sdl/SoftBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/backend/sdl/SoftTexture.h"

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

namespace {

// A frame of visible pixels around a clear middle, and a few specks.
SDL_Surface* Framed(int w, int h, int border) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      bool edge = x < border || y < border || x >= w - border || y >= h - border;
      bool speck = (x == 200 && y == 300) || (x == 95 && y == 64);
      row[x] = edge || speck ? 0x80ffffffu : 0;
    }
  }
  return s;
}

bool Inside(const std::vector<engine::PixelRect>& rects, int x, int y) {
  for (const auto& r : rects)
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
  return false;
}

TEST(SoftBlendTest, ShownTilesCoverEveryVisiblePixelAndSkipTheClearMiddle) {
  SDL_Surface* s = Framed(540, 960, 40);
  std::vector<engine::PixelRect> rects = engine::ShownTiles(s);
  ASSERT_FALSE(rects.empty());
  long area = 0;
  for (const auto& r : rects) area += static_cast<long>(r.w) * r.h;
  EXPECT_LT(area, 540L * 960 / 2);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      // Visible pixels, and their neighbours within two pixels (what filtering reads).
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= s->w || ny >= s->h) continue;
          near = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + ny * s->pitch)[nx] != 0;
        }
      if (near) {
        ASSERT_TRUE(Inside(rects, x, y)) << x << "," << y << " " << row[x];
      }
    }
  }
  // No two rectangles overlap: every pixel is drawn once.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const auto &a = rects[i], &b = rects[j];
      EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) << i << " " << j;
    }
  SDL_FreeSurface(s);
  // Mostly visible: drawn whole.
  SDL_Surface* thick = Framed(540, 960, 200);
  EXPECT_TRUE(engine::ShownTiles(thick).empty());
  SDL_FreeSurface(thick);
}

}  // namespace

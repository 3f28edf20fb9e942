// The sprite cache: size classes, stand-ins while a class is prepared, one texture per crowd,
// eviction, aspect from the SVG.
#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/sdl/BackendTestSupport.h"

using namespace testsdl;

namespace {

class SpriteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    assets.Solid("dot", "#ffffff");
    assets.Svg("tall", "<rect x='0' y='0' width='10' height='40' fill='#ffffff'/>", 10, 40);
    cache = std::make_unique<engine::SpriteCache>(renderer, assets.dir() + "/sprites", false, 0);
  }
  void TearDown() override {
    cache.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  static void Size(const engine::SpriteTexture& t, int& w, int& h) {
    w = t.w;
    h = t.h;
  }
  SDL_Texture* Tex(const std::string& name, float pw, float ph) { return cache->Get(name, pw, ph).texture; }

  CapturedLog log;
  TempAssets assets;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<engine::SpriteCache> cache;
};

TEST_F(SpriteCacheTest, SizeClassesStepBySqrtTwoOrByWholePixels) {
  engine::SpriteCache exact(renderer, assets.dir() + "/sprites", true, 0);
  struct Case {
    float px;
    int ladder, exact;
  } cases[] = {{0, 8, 1},     {3, 8, 3},      {8, 8, 8},       {8.5f, 12, 9},   {12, 12, 12},
               {40, 46, 40},  {40.2f, 46, 41}, {46, 46, 46},   {47, 64, 47},    {100, 128, 100},
               {129, 182, 129}, {1100, 1449, 1100}, {1101, 1449, 1449}, {1e9f, 4096, 4096}};
  for (auto& c : cases) {
    EXPECT_EQ(cache->ClassWidth(c.px), c.ladder) << c.px;
    EXPECT_EQ(exact.ClassWidth(c.px), c.exact) << c.px;
  }
}

TEST_F(SpriteCacheTest, ACrowdOfManySizesSharesOneTextureAndRasterisesEachClassOnce) {
  for (bool exactSizes : {false, true}) {
    SCOPED_TRACE(exactSizes);
    engine::SpriteCache c(renderer, assets.dir() + "/sprites", exactSizes, 0);
    bool waiting = false;
    EXPECT_FALSE(c.Get("dot", 40, 40, &waiting));  // first appearance: rasterised before drawing
    EXPECT_TRUE(waiting);
    c.RasteriseWaiting();
    SDL_Texture* first = c.Get("dot", 40, 40).texture;
    ASSERT_NE(first, nullptr);
    // Sizes spanning 25x in one frame: every draw gets a texture at once (a stand-in while its
    // class is prepared), and nothing is rasterised inside Get.
    int64_t rasters = c.rasterCount();
    for (float s = 4; s <= 100; s += 3) EXPECT_TRUE(c.Get("dot", s, s)) << s;
    EXPECT_EQ(c.rasterCount(), rasters);
    c.Drain();
    c.EndFrame();
    // Now each size has its class, all in one texture (one batch); after a frame in which the
    // classes beside them are prepared too, drawing them again rasterises nothing.
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == 1) rasters = c.rasterCount();
      for (float s = 4; s <= 100; s += 3) {
        auto t = c.Get("dot", s, s);
        EXPECT_EQ(t.texture, c.Get("dot", 4, 4).texture) << s;
        EXPECT_GE(t.w, static_cast<int>(s)) << s;  // drawn from the class that covers it
        EXPECT_LE(t.w, exactSizes ? static_cast<int>(s) + 1 : std::max(8, static_cast<int>(s * 1.45f) + 1)) << s;
      }
      c.Drain();
      c.BeginFrame();
      c.EndFrame();
    }
    EXPECT_EQ(c.rasterCount(), rasters);
    EXPECT_EQ(c.Get("dot", -40, 40).w, c.Get("dot", 40, 40).w);  // mirrored is the same size
  }
}

// A crowd zooming in: a new size class arrives in nearly every frame. The family's atlas
// grows by doubling and is not packed again (a new texture, every sheet uploaded again, in the
// frame that needs the sheet) each time its shelves fill up.
TEST_F(SpriteCacheTest, AZoomingCrowdsAtlasGrowsByDoublingInsteadOfRepackingAtEveryNewSize) {
  engine::SpriteCache c(renderer, assets.dir() + "/sprites", true, 0);
  int sizes = 0;
  for (float s = 4; s <= 160; s += 1, ++sizes) {
    ASSERT_TRUE(c.Get("dot", s, s) || s == 4) << s;
    c.Drain();
    c.BeginFrame();
    c.EndFrame();
  }
  // Every class stayed in the one atlas (the crowd is still one batch)...
  SDL_Texture* atlas = c.Get("dot", 4, 4).texture;
  for (float s = 4; s <= 160; s += 13) EXPECT_EQ(c.Get("dot", s, s).texture, atlas) << s;
  // ...which was made a handful of times for 157 sizes: 64 rows high, then each doubling.
  EXPECT_LE(c.atlasCount(), 8) << sizes << " sizes";
}

TEST_F(SpriteCacheTest, AMissingClassIsDrawnFromTheNearestLargerUntilReady) {
  engine::SpriteCache c(renderer, assets.dir() + "/sprites", false, 0);
  auto big = c.Get("dot", 120, 120);  // class 128
  EXPECT_EQ(big.w, 128);
  auto stand = c.Get("dot", 20, 20);  // class 23 is not there yet: the 128 stands in
  EXPECT_EQ(stand.w, 128);
  c.Drain();
  EXPECT_EQ(c.Get("dot", 20, 20).w, 23);
  // Screenshots want the real size at once.
  c.SetExact(true);
  bool waiting = false;
  EXPECT_FALSE(c.Get("dot", 60, 60, &waiting));
  EXPECT_TRUE(waiting);
  c.RasteriseWaiting();
  EXPECT_EQ(c.Get("dot", 60, 60).w, 64);
}

TEST_F(SpriteCacheTest, SheetsUsedThisFrameStayAndUnusedOnesAgeOut) {
  engine::SpriteCache c(renderer, assets.dir() + "/sprites", true, 0);
  for (float s = 10; s < 60; s += 1) c.Get("dot", s, s);
  c.Drain();
  for (float s = 10; s < 60; s += 1) c.Get("dot", s, s);
  const size_t all = c.textureCount();
  EXPECT_GE(all, 50u);
  c.EndFrame();
  EXPECT_EQ(c.textureCount(), all);
  // Only one size drawn from now on: the others go once unused for long enough.
  for (uint64_t f = 0; f <= engine::SpriteCache::kEvictAfterFrames + 1; ++f) {
    EXPECT_EQ(c.Get("dot", 30, 30).w, 30);
    c.EndFrame();
  }
  EXPECT_LE(c.textureCount(), 3u);  // 30 and, while its size was moving, 29 and 31
  EXPECT_EQ(c.Get("dot", 30, 30).w, 30);
}

TEST_F(SpriteCacheTest, TexturesCoverTheDrawnShapeKeepingTheSvgAspect) {
  struct Case {
    const char* name;
    float pw, ph;
    int w, h;
  } cases[] = {
      {"tall", 20, 80, 20, 80},   // intrinsic 1:4
      {"tall", 40, 80, 40, 160},  // drawn wider: the width decides, height follows the aspect
      {"tall", 10, 200, 50, 200},
      {"dot", 100, 30, 100, 100},
  };
  for (auto& c : cases) {
    engine::SpriteCache fresh(renderer, assets.dir() + "/sprites", true, 0);
    int w, h;
    Size(fresh.Get(c.name, c.pw, c.ph), w, h);
    EXPECT_EQ(w, c.w) << c.name << " " << c.pw << "x" << c.ph;
    EXPECT_EQ(h, c.h) << c.name << " " << c.pw << "x" << c.ph;
  }
}

TEST(SpriteCacheAspect, ComesFromTheViewBoxOrTheSize) {
  struct Case {
    const char* svg;
    float want;
  } cases[] = {
      {"<svg xmlns='x' viewBox='0 0 240 100'>", 100.0f / 240},
      {"<svg viewBox=\"-5,-5 10,40\" width='99' height='1'>", 4},  // the view box wins
      {"<?xml version='1.0'?>\n<svg\n width=\"50px\"\n height=\"25\">", 0.5f},
      {"<svg stroke-width='3' width='10' height='30'>", 3},
      {"<svg width='100%' height='100%'>", 0},
      {"<svg viewBox='0 0 0 10'>", 0},
      {"<svg>", 0},
      {"no svg here", 0},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(engine::SpriteCache::SvgAspect(c.svg), c.want) << c.svg;
}

TEST_F(SpriteCacheTest, BadNamesAndFilesAreLoggedOnceAndGiveNoTexture) {
  std::ofstream(assets.dir() + "/sprites/junk.svg") << "<<<";
  for (const char* name : {"absent", "junk", "../sprites/dot", "a/b", ""}) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tex(name, 30, 30), nullptr) << name;
  }
  EXPECT_EQ(log.Count("sprite:"), 5);
  EXPECT_NE(Tex("dot", 0, 0), nullptr);  // degenerate sizes still give a texture
  EXPECT_NE(Tex("dot", 1e9f, 1e9f), nullptr);
}

TEST_F(SpriteCacheTest, AnimationFramesShareOneTextureEachWithItsOwnPart) {
  for (int i = 0; i < 4; ++i) assets.Solid("swim_" + std::to_string(i), "#ffffff");
  assets.Solid("lone_0", "#ffffff");  // a frame number without siblings is a plain sprite
  assets.Solid("gap_0", "#ffffff");
  assets.Solid("gap_2", "#ffffff");   // not reached from gap_0: its own texture

  std::vector<engine::SpriteTexture> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(cache->Get("swim_" + std::to_string(i), 40, 40));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(frames[static_cast<size_t>(i)]);
    EXPECT_EQ(frames[static_cast<size_t>(i)].texture, frames[0].texture);
    EXPECT_EQ(frames[static_cast<size_t>(i)].w, cache->ClassWidth(40));
    if (i > 0) {
      EXPECT_GT(frames[static_cast<size_t>(i)].u0, frames[static_cast<size_t>(i) - 1].u1);  // a gap between
    }
  }
  EXPECT_GE(frames[0].u0, 0);
  EXPECT_LE(frames[3].u1, 1);
  EXPECT_EQ(cache->rasterCount(), 1);

  auto lone = cache->Get("lone_0", 40, 40);
  EXPECT_NE(lone.texture, frames[0].texture);
  EXPECT_NE(Tex("gap_2", 40, 40), Tex("gap_0", 40, 40));
  EXPECT_EQ(Tex("swim_7", 40, 40), nullptr);  // beyond the frames on disk: missing
  EXPECT_EQ(log.Count("swim_7"), 1);
}

TEST_F(SpriteCacheTest, AFamilyWiderThanATextureWrapsIntoRows) {
  // Fifteen large numbered pictures: one row would be far wider than a texture may be.
  for (int i = 0; i < 15; ++i) assets.Solid("page_" + std::to_string(i), "#ffffff");
  engine::SpriteCache exact(renderer, assets.dir() + "/sprites", true, 0);
  std::vector<engine::SpriteTexture> pages;
  for (int i = 0; i < 15; ++i) pages.push_back(exact.Get("page_" + std::to_string(i), 1000, 1000));
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(pages[static_cast<size_t>(i)]);
    EXPECT_EQ(pages[static_cast<size_t>(i)].texture, pages[0].texture);
    EXPECT_EQ(pages[static_cast<size_t>(i)].w, 1000);
  }
  EXPECT_FLOAT_EQ(pages[0].v0, 0);
  EXPECT_GT(pages[14].v0, pages[0].v1);  // a later row
  for (int i = 1; i < 15; ++i) {
    const auto &a = pages[static_cast<size_t>(i - 1)], &b = pages[static_cast<size_t>(i)];
    const bool apart = b.u0 > a.u1 || b.v0 > a.v1 || b.u1 < a.u0;  // no two frames overlap
    EXPECT_TRUE(apart) << i;
  }
  EXPECT_EQ(log.Count("do not fit"), 0);
}

TEST(SpriteCacheBucket, RoundsUpToWholePixels) {
  struct Case {
    float px;
    int want;
  } cases[] = {{0, 1}, {-5, 1}, {8, 8}, {8.01f, 9}, {99.2f, 100}, {100.0001f, 100}, {1e12f, 1000000}};
  for (auto& c : cases) EXPECT_EQ(engine::SpriteCache::Bucket(c.px), c.want) << c.px;
  EXPECT_EQ(engine::SpriteCache::Bucket(std::nanf("")), 1);
}

}  // namespace

// --- tall sprites rasterised in bands on several threads ---------------------------------------

namespace bands {

SDL_Surface* Whole(const std::string& svg, int cls) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, cls, 0);
  SDL_RWclose(rw);
  SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  return c;
}

// The sum over b's pixels of the largest channel difference as seen (colours weighted by
// their alpha: a transparent pixel's colour shows nowhere) from the rows of a from y0 on
// (RGBA32 surfaces of one width).
int64_t Difference(const SDL_Surface* a, const SDL_Surface* b, int y0 = 0) {
  int64_t sum = 0;
  for (int y = 0; y < b->h; ++y)
    for (int x = 0; x < b->w * 4; x += 4) {
      const Uint8* pa = static_cast<const Uint8*>(a->pixels) + (y0 + y) * a->pitch + x;
      const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x;
      int d = std::abs(pa[3] - pb[3]);
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(pa[c] * pa[3] - pb[c] * pb[3]) / 255);
      sum += d;
    }
  return sum;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace bands

TEST(SpriteCacheBands, OnlyPlainRootsAreCutAndTheirOtherAttributesStay) {
  struct Case {
    const char* svg;
    bool ok;
  } cases[] = {
      {"<svg xmlns='x' width='240' height='100' viewBox='0 0 240 100'><rect/></svg>", true},
      {"<svg viewBox='-5,-5 10,40'/>", true},                       // no size: the view box's
      {"<svg width='20' height='80' viewBox='0 0 10 40'></svg>", true},  // scaled evenly
      {"<svg width='20' height='40' viewBox='0 0 10 40'></svg>", false},  // not filling it evenly
      {"<svg width='10mm' height='40mm' viewBox='0 0 10 40'></svg>", false},
      {"<svg viewBox='0 0 10 40' preserveAspectRatio='xMinYMin'></svg>", false},
      {"<svg viewBox='0 0 10 40'><rect height='50%'/></svg>", false},
      {"<svg viewBox='0 0 10 40'><svg viewBox='0 0 1 1'/></svg>", false},
      {"<svg width='10' height='40'></svg>", false},  // no view box
      {"<svg viewBox='0 0 10 40' width=></svg>", false},
      {"not an svg", false},
  };
  for (auto& c : cases) EXPECT_EQ(engine::SpriteCache::PlanBands(c.svg).ok, c.ok) << c.svg;
  auto plan = engine::SpriteCache::PlanBands("<svg xmlns='x' id=\"a\" width='240' height='100' viewBox='0 0 240 100'>");
  EXPECT_NE(plan.attrs.find("xmlns='x'"), std::string::npos) << plan.attrs;
  EXPECT_NE(plan.attrs.find("id=\"a\""), std::string::npos) << plan.attrs;
  EXPECT_EQ(plan.attrs.find("viewBox"), std::string::npos) << plan.attrs;
  EXPECT_EQ(engine::SpriteCache::BandRows(plan, 120), 50);
}

// Every shipped sprite cut into uneven bands at a few widths: the bands stacked are the whole
// raster, the same size and the same picture. (Not to the bit: the rasteriser steps long
// edges in fixed point from where they start, so an edge that starts above a band lies a
// fraction of a pixel off where the whole raster has it.) Each band sits exactly where it
// belongs: a row lower it differs far more.
TEST(SpriteCacheBands, StackedBandsOfEveryShippedSpriteAreItsWholeRaster) {
  int planned = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine::AssetDir() + "/sprites")) {
    if (entry.path().extension() != ".svg") continue;
    const std::string svg = bands::ReadAll(entry.path().string());
    auto plan = engine::SpriteCache::PlanBands(svg);
    if (!plan.ok) continue;
    ++planned;
    const bool tall = plan.h >= plan.w;
    for (int cls : tall ? std::vector<int>{97, 540} : std::vector<int>{131}) {
      SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(cls));
      SDL_Surface* whole = bands::Whole(svg, cls);
      ASSERT_NE(whole, nullptr) << IMG_GetError();
      const int rows = engine::SpriteCache::BandRows(plan, cls);
      ASSERT_EQ(rows, whole->h);
      const int edges[] = {0, rows / 7, rows / 7 + 1, rows / 2, rows - 3, rows};
      int64_t aligned = 0, shifted = 0, shiftedAligned = 0;
      for (size_t k = 0; k + 1 < std::size(edges); ++k) {
        if (edges[k + 1] <= edges[k]) continue;
        SDL_Surface* band = engine::SpriteCache::RasteriseBand(plan, cls, edges[k], edges[k + 1]);
        ASSERT_NE(band, nullptr) << IMG_GetError();
        SDL_Surface* b = SDL_ConvertSurfaceFormat(band, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(band);
        ASSERT_EQ(b->w, whole->w);
        ASSERT_EQ(b->h, edges[k + 1] - edges[k]);
        const int64_t d = bands::Difference(whole, b, edges[k]);
        aligned += d;
        if (edges[k + 1] < rows) {
          shifted += bands::Difference(whole, b, edges[k] + 1);
          shiftedAligned += d;
        }
        SDL_FreeSurface(b);
      }
      // On average well under a level of 255 per pixel.
      EXPECT_LE(aligned, int64_t{whole->w} * whole->h / 8);
      EXPECT_LT(shiftedAligned * 4, std::max<int64_t>(shifted, 1));
      SDL_FreeSurface(whole);
    }
  }
  EXPECT_GT(planned, 100);  // the sprites are plain: nearly all of them are cut
}

// A sprite the first frame waits for, tall enough to be cut into bands: the texture holds the
// same picture as one raster of the whole.
TEST(SpriteCacheBands, AWaitedForTallSpriteIsTheWholePicture) {
  TempAssets assets;
  assets.Svg("tower",
             "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#ff0000'/>"
             "<stop offset='1' stop-color='#0000ff' stop-opacity='0.5'/></linearGradient></defs>"
             "<rect x='0' y='0' width='30' height='200' fill='url(#g)'/>"
             "<circle cx='15' cy='50' r='13' fill='#00ff00' stroke='#ffffff' stroke-width='2'/>"
             "<path d='M0 199 L30 1 L30 80 Z' fill='#ffff00' opacity='0.7'/>",
             30, 200);
  const int w = 60, h = 400;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  {
    engine::SpriteCache c(r, assets.dir() + "/sprites", true, 0);
    bool waiting = false;
    EXPECT_FALSE(c.Get("tower", w, h, &waiting));
    ASSERT_TRUE(waiting);
    c.RasteriseWaiting();
    auto t = c.Get("tower", w, h);
    ASSERT_TRUE(t);
    ASSERT_EQ(t.w, w);
    ASSERT_EQ(t.h, h);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);  // the texels as they are
    SDL_Rect src{0, 0, t.w, t.h};
    int tw = 0, th = 0;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &tw, &th);
    src.x = static_cast<int>(std::lround(t.u0 * static_cast<float>(tw)));
    src.y = static_cast<int>(std::lround(t.v0 * static_cast<float>(th)));
    ASSERT_EQ(SDL_RenderCopy(r, t.texture, &src, nullptr), 0) << SDL_GetError();
    SDL_RenderPresent(r);
  }
  SDL_Surface* whole = bands::Whole(bands::ReadAll(assets.dir() + "/sprites/tower.svg"), w);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->h, h);
  // Its long diagonal edge is stepped from the top of each band (see above): within a level
  // or so. A row off, the picture would differ far more.
  const int64_t aligned = bands::Difference(whole, target);
  EXPECT_LE(aligned, w * h / 2);
  SDL_Surface* lower = SDL_CreateRGBSurfaceWithFormatFrom(target->pixels, w, h - 1, 32, target->pitch,
                                                          SDL_PIXELFORMAT_RGBA32);
  EXPECT_LT(aligned * 4, bands::Difference(whole, lower, 1));
  SDL_FreeSurface(lower);
  SDL_FreeSurface(whole);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

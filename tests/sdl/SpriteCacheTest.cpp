// The sprite cache: size classes, stand-ins while a class is prepared, one texture per crowd,
// eviction, aspect from the SVG.
#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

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

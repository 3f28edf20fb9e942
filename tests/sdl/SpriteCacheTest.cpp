// The sprite cache: which drawn sizes share a texture, when it rasterises again, eviction.
#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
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
    cache = std::make_unique<engine::SpriteCache>(renderer, assets.dir() + "/sprites");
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

TEST_F(SpriteCacheTest, CrowdOfSimilarSizesSharesOneTexture) {
  auto got = cache->Get("dot", 40, 40);
  SDL_Texture* first = got.texture;
  ASSERT_NE(first, nullptr);
  int w, h;
  Size(got, w, h);
  EXPECT_EQ(w, 40);  // rasterised at the drawn size
  EXPECT_EQ(h, 40);
  for (float s = 28; s <= 50; s += 0.5f) EXPECT_EQ(Tex("dot", s, s), first) << s;
  EXPECT_EQ(cache->rasterCount(), 1);
  // Mirrored (negative) sizes are the same size.
  EXPECT_EQ(Tex("dot", -40, 40), first);
  for (int frame = 0; frame < 5; ++frame) {
    cache->Get("dot", 41, 41);
    cache->EndFrame();
  }
  EXPECT_EQ(cache->rasterCount(), 1);
}

TEST_F(SpriteCacheTest, SlightlyTooSmallGrowsInPlaceAndFarSizesGetTheirOwn) {
  SDL_Texture* small = Tex("dot", 40, 40);
  // 1.4x: would be visibly blurred. The texture is replaced by a larger one, still one texture.
  auto big = cache->Get("dot", 56, 56);
  SDL_Texture* grown = big.texture;
  EXPECT_GE(big.w, 56);
  EXPECT_EQ(cache->textureCount(), 1u);
  EXPECT_EQ(Tex("dot", 40, 40), grown);  // the small ones now share the larger one
  EXPECT_NE(small, nullptr);
  cache->EndFrame();  // the replaced one is freed only now, after the frame's draw calls

  // A double-size redraw (screenshot) keeps the normal texture and adds one.
  SDL_Texture* dbl = Tex("dot", 130, 130);
  EXPECT_NE(dbl, grown);
  EXPECT_EQ(cache->textureCount(), 2u);
  EXPECT_EQ(Tex("dot", 45, 45), grown);
  int64_t rasters = cache->rasterCount();

  // Unused for long enough, the large one goes; the used one stays.
  for (uint64_t f = 0; f <= engine::SpriteCache::kEvictAfterFrames + 1; ++f) {
    Tex("dot", 45, 45);
    cache->EndFrame();
  }
  EXPECT_EQ(cache->textureCount(), 1u);
  EXPECT_EQ(cache->rasterCount(), rasters);
}

TEST_F(SpriteCacheTest, TexturesCoverTheDrawnShapeKeepingTheSvgAspect) {
  struct Case {
    const char* name;
    float pw, ph;
    int minW, minH;
  } cases[] = {
      {"tall", 20, 80, 20, 80},   // intrinsic 1:4
      {"tall", 40, 80, 40, 160},  // drawn wider: the width decides, height follows the aspect
      {"tall", 10, 200, 50, 200},
      {"dot", 100, 30, 100, 100},
  };
  for (auto& c : cases) {
    engine::SpriteCache fresh(renderer, assets.dir() + "/sprites");
    int w, h;
    Size(fresh.Get(c.name, c.pw, c.ph), w, h);
    EXPECT_GE(w, c.minW) << c.name << " " << c.pw << "x" << c.ph;
    EXPECT_GE(h, c.minH) << c.name << " " << c.pw << "x" << c.ph;
    EXPECT_LE(w, c.minW + 1);
    EXPECT_LE(h, c.minH + 1);
  }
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
    EXPECT_EQ(frames[static_cast<size_t>(i)].w, 40);
    if (i > 0) {
      EXPECT_GT(frames[static_cast<size_t>(i)].u0, frames[static_cast<size_t>(i) - 1].u1);  // a gap between
    }
  }
  EXPECT_FLOAT_EQ(frames[0].u0, 0);
  EXPECT_FLOAT_EQ(frames[3].u1, 1);
  EXPECT_EQ(cache->rasterCount(), 1);

  auto lone = cache->Get("lone_0", 40, 40);
  EXPECT_FLOAT_EQ(lone.u1, 1);
  EXPECT_NE(Tex("gap_2", 40, 40), Tex("gap_0", 40, 40));
  EXPECT_EQ(Tex("swim_7", 40, 40), nullptr);  // beyond the frames on disk: missing
  EXPECT_EQ(log.Count("swim_7"), 1);
}

TEST_F(SpriteCacheTest, AFamilyWiderThanATextureWrapsIntoRows) {
  // Fifteen large numbered pictures: one row would be far wider than a texture may be.
  for (int i = 0; i < 15; ++i) assets.Solid("page_" + std::to_string(i), "#ffffff");
  std::vector<engine::SpriteTexture> pages;
  for (int i = 0; i < 15; ++i) pages.push_back(cache->Get("page_" + std::to_string(i), 1000, 1000));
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

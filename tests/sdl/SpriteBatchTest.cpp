// The sprite batch's count of sprites drawn late: left out while their first raster is made,
// or drawn from another size class while the right one is prepared.
#include "platform/backend/sdl/SpriteBatch.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/backend/sdl/SpriteCache.h"
#include "tests/sdl/BackendTestSupport.h"

using namespace testsdl;

namespace {

class SpriteBatchLateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 90, 160, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) assets.Solid(n, "#ffffff");
    cache = std::make_unique<engine::SpriteCache>(renderer, assets.dir() + "/sprites", false, 0);
    batch = std::make_unique<engine::SpriteBatch>(renderer, *cache, nullptr, false);
  }
  void TearDown() override {
    batch.reset();
    cache.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  struct Draw {
    std::string sprite;
    float size;  // canvas units, square
  };
  // Draws one frame of the given sprites (side by side, wholly on screen) and gives its count.
  int Frame(const std::vector<Draw>& draws) {
    engine::DrawList list;
    float x = 100;
    for (const Draw& d : draws) {
      engine::DrawItem it;
      it.sprite = d.sprite;
      it.x = x;
      it.y = 500;
      it.w = it.h = d.size;
      it.color = {1, 1, 1, 1};
      list.items.push_back(it);
      x += 200;
    }
    batch->Draw(list, surface->w, surface->h);
    cache->EndFrame();
    return batch->lateSprites();
  }

  CapturedLog log;
  TempAssets assets;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<engine::SpriteCache> cache;
  std::unique_ptr<engine::SpriteBatch> batch;
};

TEST_F(SpriteBatchLateTest, CountsEachDrawNotReadyOnceAndNoneOnceItsRasterIsThere) {
  // The first frames wait for their sprites: nothing is late.
  EXPECT_EQ(Frame({{"a", 200}}), 0);
  EXPECT_EQ(Frame({{"a", 200}}), 0);
  // Mid-play a sprite appearing alone is prepared off the frame and left out: each of its
  // draws is late once (not again as a stand-in); "a" is ready and not late.
  EXPECT_EQ(Frame({{"a", 200}, {"b", 200}, {"b", 150}}), 2);
  cache->Drain();
  EXPECT_EQ(Frame({{"a", 200}, {"b", 200}, {"b", 150}}), 0);
  // A new size of a ready sprite is drawn from a stand-in until its class is made.
  EXPECT_EQ(Frame({{"a", 60}, {"b", 200}}), 1);
  cache->Drain();
  EXPECT_EQ(Frame({{"a", 60}, {"b", 200}}), 0);
  // Many new sprites at once are a new scene: the frame waits for them, none is late.
  EXPECT_EQ(Frame({{"c", 200}, {"d", 100}, {"e", 50}, {"f", 30}, {"a", 60}}), 0);
}

}  // namespace

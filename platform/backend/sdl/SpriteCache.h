#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// SVG sprites rasterised for one renderer at about the pixel size they are drawn at.
//
// Each sprite keeps a few textures of different sizes. A draw reuses a texture when it is at
// most kMaxDownscale larger or kMaxUpscale smaller than the drawn size, so a crowd of
// slightly different sizes shares one texture (and one batch). A draw that is only a little
// too big grows the texture in place to its size; a very different size (window resize,
// a double-size screenshot) gets a texture of its own. Textures unused for a while are freed.
class SpriteCache {
 public:
  static constexpr float kMaxDownscale = 1.5f;
  static constexpr float kMaxUpscale = 1.25f;
  static constexpr uint64_t kEvictAfterFrames = 300;
  static constexpr size_t kMaxTexturesPerSprite = 6;
  static constexpr int kMaxTextureSize = 4096;  // 64 MB at most for one absurdly large draw

  SpriteCache(SDL_Renderer* renderer, std::string spriteDir);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // A texture of sprite `name` for drawing at pw x ph pixels, or nullptr when the sprite
  // cannot be loaded (logged once per name). The texture stays valid until EndFrame().
  // `tw`, `th` receive its size in pixels.
  SDL_Texture* Get(const std::string& name, float pw, float ph, int* tw = nullptr, int* th = nullptr);
  // Once per frame, after the frame's draw calls: frees replaced and long-unused textures.
  void EndFrame();

  // Rasterised size for a drawn size: whole pixels, rounded up, so that a sprite drawn at one
  // size maps texel to pixel (sharp, and plain copies in the software renderer).
  static int Bucket(float px);

  int64_t rasterCount() const { return rasterCount_; }
  size_t textureCount() const;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  struct Sprite {
    bool loaded = false;
    bool failed = false;
    std::string svg;     // file contents, kept so that re-rasterising reads no file
    float aspect = 1;    // intrinsic height / width
    std::vector<Entry> entries;
  };

  Entry* Find(const std::string& name, float pw, float ph);
  bool Load(const std::string& name, Sprite& s);
  // Rasterises covering pw x ph at least; fills `out`. False on failure (logged).
  bool Rasterise(const std::string& name, Sprite& s, float pw, float ph, Entry& out);

  SDL_Renderer* renderer_;
  std::string dir_;
  std::unordered_map<std::string, Sprite> sprites_;
  std::vector<SDL_Texture*> retired_;  // replaced this frame; may still be in a pending batch
  uint64_t frame_ = 1;
  int64_t rasterCount_ = 0;
  int maxTexture_ = kMaxTextureSize;
  // The previous lookup: consecutive draws of one sprite skip the hash lookup.
  const std::string* lastName_ = nullptr;
  Sprite* lastSprite_ = nullptr;
};

}  // namespace engine

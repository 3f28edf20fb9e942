#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Where a sprite is: a texture, the part of it holding the sprite (texture coordinates) and
// that part's size in pixels.
struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int w = 0, h = 0;
  explicit operator bool() const { return texture != nullptr; }
};

// SVG sprites rasterised for one renderer at about the pixel size they are drawn at.
//
// Animation frames named <base>_0, <base>_1, ... share one texture (a strip with every
// frame), so a crowd whose members show different frames is still drawn in one batch.
//
// Each sprite (or frame strip) keeps a few textures of different sizes. A draw reuses one
// when it is at most kMaxDownscale larger or kMaxUpscale smaller than the drawn size, so a
// crowd of slightly different sizes shares one texture. A draw that is only a little too big
// replaces the texture by one of its size; a very different size (window resize, a
// double-size screenshot) gets a texture of its own. Textures unused for a while are freed.
class SpriteCache {
 public:
  static constexpr float kMaxDownscale = 1.5f;
  static constexpr float kMaxUpscale = 1.25f;
  static constexpr uint64_t kEvictAfterFrames = 300;
  static constexpr size_t kMaxTexturesPerSprite = 6;
  static constexpr int kMaxTextureSize = 4096;  // 64 MB at most for one absurdly large draw
  static constexpr int kMaxFrames = 32;
  static constexpr int kPadding = 2;  // transparent pixels between frames: no bleeding

  SpriteCache(SDL_Renderer* renderer, std::string spriteDir);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Sprite `name` for drawing at pw x ph pixels; empty when it cannot be loaded (logged once
  // per name). The texture stays valid until EndFrame().
  SpriteTexture Get(const std::string& name, float pw, float ph);
  // Once per frame, after the frame's draw calls: frees replaced and long-unused textures.
  void EndFrame();

  // Rasterised size for a drawn size: whole pixels, rounded up, so that a sprite drawn at one
  // size maps texel to pixel (sharp, and plain copies in the software renderer).
  static int Bucket(float px);

  int64_t rasterCount() const { return rasterCount_; }
  size_t textureCount() const;

 private:
  struct Cell {
    int x = 0, y = 0, w = 0, h = 0;
  };
  struct Sheet {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::vector<Cell> cells;  // one per frame
    uint64_t lastUsed = 0;
  };
  // A single sprite, or every frame of an animation.
  struct Family {
    std::vector<std::string> names;
    std::vector<std::string> svg;  // file contents, kept so that re-rasterising reads no file
    std::vector<float> aspect;     // intrinsic height / width
    std::vector<Sheet> sheets;
  };
  struct Ref {
    Family* family = nullptr;  // nullptr: cannot be drawn (reported)
    int frame = 0;
  };

  Ref Resolve(const std::string& name);
  // Reads and checks one SVG. False (nothing logged) when missing or unreadable.
  bool ReadSvg(const std::string& name, std::string& svg, float& aspect, std::string& why) const;
  Family* LoadFamily(const std::vector<std::string>& names);
  Sheet* FindSheet(Family& f, int frame, float pw, float ph);
  // Rasterises every frame so that `frame` covers pw x ph pixels.
  bool Rasterise(Family& f, int frame, float pw, float ph, Sheet& out);

  SDL_Renderer* renderer_;
  std::string dir_;
  std::vector<std::unique_ptr<Family>> families_;
  std::unordered_map<std::string, Ref> refs_;
  std::vector<SDL_Texture*> retired_;  // replaced this frame; may still be in a pending batch
  uint64_t frame_ = 1;
  int64_t rasterCount_ = 0;
  int maxTexture_ = kMaxTextureSize;
  // The previous lookup: consecutive draws of one sprite skip the hash lookup.
  const std::string* lastName_ = nullptr;
  Ref lastRef_;
};

}  // namespace engine

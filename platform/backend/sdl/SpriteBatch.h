#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/backend/sdl/CanvasView.h"
#include "platform/backend/sdl/SpriteCache.h"
#include "platform/render/DrawList.h"

namespace engine {

class TextRenderer;

// Draws a frame's draw list into the renderer's current target: the reference canvas
// letterboxed into the target, sprites from the sprite cache batched by texture into few
// geometry calls, rects, and text through the text renderer.
//
// With SDL's software renderer the frame's pixels are a surface in memory: sprites drawn
// unturned at their texture's size (nearly all of a frame) are then blended straight into
// it (SoftBlend), skipping SDL's per-copy set-up and its slower blend loops; the rest goes
// through SDL as before, in the same order.
class SpriteBatch {
 public:
  // text may be nullptr (no font: text is not drawn). alwaysWait: sprites not yet prepared are
  // rasterised before the frame even mid-play (offscreen drawing for tests).
  SpriteBatch(SDL_Renderer* renderer, SpriteCache& sprites, TextRenderer* text, bool alwaysWait);
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  // Draws `list` into the current target of pw x ph pixels. exact: every sprite at its real
  // size, none drawn from a stand-in (screenshots). direct: the surface that the software
  // renderer's current target is (nullptr: none, or not a software renderer).
  void Draw(const DrawList& list, int pw, int ph, bool exact = false, SDL_Surface* direct = nullptr);
  // Draw calls issued for the last frame.
  int drawCalls() const { return drawCalls_; }
  // Sprite draws of the last frame that were not ready: drawn from a stand-in size, or left
  // out while their first raster is made.
  int lateSprites() const { return lateSprites_; }

 private:
  void Flush();
  // Makes `r` the clip rect; flushes what was batched under the old one.
  void SetClip(const SDL_Rect& r);
  // Pixel clip of an item: its clip rect within the canvas. False when nothing is visible.
  bool ItemClip(const DrawItem& d, SDL_Rect& out) const;
  // copy: the texture is opaque and drawn fully opaque, so it needs no blending.
  void Use(SDL_Texture* tex, bool solid, bool copy = false);
  // A quad centred at (cx, cy) pixels with signed half extents, rotated counter-clockwise
  // on screen by `deg`; a negative extent mirrors the texture along that axis.
  void Quad(float cx, float cy, float hw, float hh, float deg, SDL_Color col, const SpriteTexture* uv = nullptr);
  // An unturned quad from its corners (neighbouring quads share edges exactly).
  void Corners(float x0, float y0, float x1, float y1, SDL_Color col, float u0, float v0, float u1, float v1);
  void DrawSprite(const DrawItem& d, const SpriteTexture& tex);
  void DrawRect(const DrawItem& d);
  // Blends a sprite at texel size with its top-left at (left, top) straight into direct_,
  // within `clip`. False when it cannot (its texture cannot be read): then SDL draws it.
  bool DrawDirect(const DrawItem& d, const SpriteTexture& tex, int left, int top, bool copy);
  // A sprite drawn unturned at another size: resampled once as SDL would (linear) and kept
  // while it is drawn at that size, then blended straight in. False when it cannot.
  bool DrawStretched(const DrawItem& d, const SpriteTexture& tex, float cx, float cy, float pw, float ph, bool copy);
  // w x h source pixels with their top-left at (left, top) into direct_, within the clip;
  // `run`, the sprite's texture, counts calls as SDL's batches would: one per run of draws
  // from one texture under one clip.
  void BlitDirect(const void* run, const uint32_t* src, int srcPitch, int w, int h, int left, int top, bool copy,
                  SDL_Color color, const SDL_Rect& within);
  // A label: from its cached texture straight in when it is not turned, else through SDL.
  void DrawText(const DrawItem& d);
  // The pixels of a texture the software renderer keeps in memory (nullptr if none).
  struct TexturePixels {
    SDL_Texture* texture = nullptr;
    const uint32_t* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;  // pitch in pixels
  };
  const TexturePixels* PixelsOf(SDL_Texture* tex);
  // Where the sprite's part starts in p; false if the part is not wholly inside it.
  bool Source(const SpriteTexture& tex, const TexturePixels& p, int* sx, int* sy) const;
  // The whole-pixel top-left of a sprite drawn unturned at about its texture's size; false
  // when it is drawn turned or resampled.
  bool TexelPlace(const DrawItem& d, const SpriteTexture& tex, float& left, float& top) const;
  // The first item is an opaque sprite copied over the whole target (so no clear is needed).
  bool CoversTarget(const DrawList& list);
  void Clear(const Color& color);
  // Before writing into direct_: what SDL has queued lands first.
  void SettleSdl();

  SDL_Renderer* renderer;
  SpriteCache& sprites_;
  TextRenderer* text_;
  bool alwaysWait_;

  CanvasView view;
  SDL_Rect canvasPixels{};
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;             // the fixed quad pattern, long enough for one call
  std::vector<SpriteTexture> textures;  // per item of the frame being drawn
  std::vector<char> later;              // per item: its sprite is still being prepared
  int64_t framesDrawn = 0;
  SDL_Texture* batchTexture = nullptr;
  bool batchSolid = false;  // the batch draws untextured geometry
  bool batchCopy = false;   // the batch's texture is drawn without blending
  int batchQuads = 0;
  SDL_Rect clip{};
  bool clipKnown = false;
  int drawCalls_ = 0;
  int lateSprites_ = 0;
  SDL_Surface* direct_ = nullptr;  // this frame's target surface, when sprites go straight into it
  bool sdlQueued_ = false;         // SDL may hold drawing not yet in direct_
  bool directRun_ = false;         // the last draw went straight in, with runTexture_ and clip
  const void* runSource_ = nullptr;
  struct Stretched {
    std::string sprite;
    int tw = 0, th = 0, w = 0, h = 0;  // from the sheet's size to the drawn one
    SDL_Surface* pixels = nullptr;
    int64_t lastDrawn = 0;
  };
  std::vector<Stretched> stretched_;  // large ones, kept
  SDL_Surface* scratch_ = nullptr;     // small ones, resampled at each draw
  std::vector<TexturePixels> pixelsOf_;  // this frame's textures read so far
  bool reportedGeometryError = false;
  bool reportedBadItem = false;
};

}  // namespace engine

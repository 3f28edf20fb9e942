#pragma once
#include <SDL.h>

#include <vector>

#include "platform/backend/sdl/CanvasView.h"
#include "platform/backend/sdl/SpriteCache.h"
#include "platform/render/DrawList.h"

namespace engine {

class TextRenderer;

// Draws a frame's draw list into the renderer's current target: the reference canvas
// letterboxed into the target, sprites from the sprite cache batched by texture into few
// geometry calls, rects, and text through the text renderer.
class SpriteBatch {
 public:
  // text may be nullptr (no font: text is not drawn). alwaysWait: sprites not yet prepared are
  // rasterised before the frame even mid-play (offscreen drawing for tests).
  SpriteBatch(SDL_Renderer* renderer, SpriteCache& sprites, TextRenderer* text, bool alwaysWait);

  // Draws `list` into the current target of pw x ph pixels. exact: every sprite at its real
  // size, none drawn from a stand-in (screenshots).
  void Draw(const DrawList& list, int pw, int ph, bool exact = false);
  // Draw calls issued for the last frame.
  int drawCalls() const { return drawCalls_; }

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
  void DrawSprite(const DrawItem& d, const SpriteTexture& tex);
  void DrawRect(const DrawItem& d);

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
  bool reportedGeometryError = false;
  bool reportedBadItem = false;
};

}  // namespace engine

#include "platform/backend/sdl/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/backend/sdl/SoftBlend.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr int kMaxQuadsPerCall = 8192;
// This many sprites appearing at once is a new scene: the frame waits until they are ready.
constexpr size_t kWaitForSprites = 4;
// A sprite drawn within this many pixels of its texture's size is drawn at exactly that size.
constexpr float kSnapPixels = 1.5f;
// Sprites drawn resampled straight into the software renderer's pixels: from this many pixels
// the resampled copy is kept, at most this many of them.
constexpr int kKeepStretchedPixels = 64 * 64;
constexpr size_t kMaxStretched = 48;

Uint8 Channel8(float v) {
  if (!(v > 0)) return 0;  // negative or NaN
  return static_cast<Uint8>(std::lround(std::min(v, 1.0f) * 255.0f));
}

SDL_Color ToSdl(const Color& c) { return {Channel8(c.r), Channel8(c.g), Channel8(c.b), Channel8(c.a)}; }

bool Finite(const DrawItem& d) {
  return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.w) && std::isfinite(d.h) &&
         std::isfinite(d.rotation) && std::isfinite(d.clip.x) && std::isfinite(d.clip.y) &&
         std::isfinite(d.clip.w) && std::isfinite(d.clip.h);
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

SpriteBatch::SpriteBatch(SDL_Renderer* r, SpriteCache& sprites, TextRenderer* text, bool alwaysWait)
    : renderer(r), sprites_(sprites), text_(text), alwaysWait_(alwaysWait) {
  indices.reserve(static_cast<size_t>(kMaxQuadsPerCall) * 6);
  for (int q = 0; q < kMaxQuadsPerCall; ++q) {
    int b = q * 4;
    for (int i : {b, b + 1, b + 2, b, b + 2, b + 3}) indices.push_back(i);
  }
  vertices.reserve(4096);
}

SpriteBatch::~SpriteBatch() {
  for (Stretched& s : stretched_) SDL_FreeSurface(s.pixels);
  SDL_FreeSurface(scratch_);
}

void SpriteBatch::Flush() {
  if (batchQuads > 0) {
    if (!batchSolid && batchTexture) SDL_SetTextureBlendMode(batchTexture, batchCopy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int rc = SDL_RenderGeometry(renderer, batchSolid ? nullptr : batchTexture, vertices.data(),
                                static_cast<int>(vertices.size()), indices.data(), batchQuads * 6);
    ++drawCalls_;
    sdlQueued_ = true;
    directRun_ = false;
    if (rc != 0 && !reportedGeometryError) {
      reportedGeometryError = true;
      Log::Error(std::string("render: geometry call failed: ") + SDL_GetError());
    }
  }
  vertices.clear();
  batchQuads = 0;
}

void SpriteBatch::SetClip(const SDL_Rect& r) {
  if (clipKnown && SameRect(r, clip)) return;
  Flush();
  clip = r;
  clipKnown = true;
  directRun_ = false;
  SDL_RenderSetClipRect(renderer, &clip);
}

bool SpriteBatch::ItemClip(const DrawItem& d, SDL_Rect& out) const {
  out = canvasPixels;
  if (d.clip.w <= 0 || d.clip.h <= 0) return d.clip.w <= 0;  // w <= 0: none; h <= 0: empty
  // Rounded edges: neighbouring clips meet without a gap, and a sliver clips everything.
  int x0 = static_cast<int>(std::lround(view.ox + d.clip.x * view.scale));
  int y0 = static_cast<int>(std::lround(view.oy + d.clip.y * view.scale));
  int x1 = static_cast<int>(std::lround(view.ox + (d.clip.x + d.clip.w) * view.scale));
  int y1 = static_cast<int>(std::lround(view.oy + (d.clip.y + d.clip.h) * view.scale));
  x0 = std::max(x0, canvasPixels.x);
  y0 = std::max(y0, canvasPixels.y);
  x1 = std::min(x1, canvasPixels.x + canvasPixels.w);
  y1 = std::min(y1, canvasPixels.y + canvasPixels.h);
  if (x1 <= x0 || y1 <= y0) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void SpriteBatch::Use(SDL_Texture* tex, bool solid, bool copy) {
  if (batchQuads > 0 && (solid != batchSolid || (!solid && (tex != batchTexture || copy != batchCopy)))) Flush();
  if (batchQuads >= kMaxQuadsPerCall) Flush();
  batchSolid = solid;
  batchTexture = tex;
  batchCopy = copy;
}

void SpriteBatch::Quad(float cx, float cy, float hw, float hh, float deg, SDL_Color col, const SpriteTexture* uv) {
  float c = 1, s = 0;
  if (deg != 0) {
    float rad = deg * std::numbers::pi_v<float> / 180.0f;
    c = std::cos(rad);
    s = std::sin(rad);
  }
  float u0 = uv ? uv->u0 : 0, u1 = uv ? uv->u1 : 1, v0 = uv ? uv->v0 : 0, v1 = uv ? uv->v1 : 1;
  const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
  const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    SDL_Vertex vx;
    // y points down, so counter-clockwise on screen is x' = x c + y s, y' = -x s + y c.
    vx.position = {cx + lx[i] * c + ly[i] * s, cy - lx[i] * s + ly[i] * c};
    vx.color = col;
    vx.tex_coord = {u[i], v[i]};
    vertices.push_back(vx);
  }
  ++batchQuads;
}

void SpriteBatch::Clear(const Color& color) {
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_Color bg = ToSdl(color);
  SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  sdlQueued_ = true;
}

bool SpriteBatch::TexelPlace(const DrawItem& d, const SpriteTexture& tex, float& left, float& top) const {
  float pw = d.w * view.scale, ph = d.h * view.scale;
  float tw = static_cast<float>(tex.w), th = static_cast<float>(tex.h);
  if (d.rotation != 0 || std::fabs(std::fabs(pw) - tw) >= kSnapPixels || std::fabs(std::fabs(ph) - th) >= kSnapPixels)
    return false;
  left = std::round(view.ox + d.x * view.scale - tw * 0.5f);
  top = std::round(view.oy + d.y * view.scale - th * 0.5f);
  return true;
}

bool SpriteBatch::CoversTarget(const DrawList& list) {
  if (list.items.empty() || !textures[0] || later[0]) return false;
  const DrawItem& d = list.items[0];
  const SpriteTexture& tex = textures[0];
  float left = 0, top = 0;
  const SDL_Color c = ToSdl(d.color);
  const TexturePixels* p = nullptr;
  return d.kind == DrawItem::Kind::Sprite && Finite(d) && d.clip.w <= 0 && d.w > 0 && d.h > 0 && tex.opaque &&
         (c.r & c.g & c.b & c.a) == 255 && TexelPlace(d, tex, left, top) && left <= 0 && top <= 0 &&
         left + static_cast<float>(tex.w) >= static_cast<float>(canvasPixels.w) &&
         top + static_cast<float>(tex.h) >= static_cast<float>(canvasPixels.h) &&
         (!direct_ || ((p = PixelsOf(tex.texture)) && Source(tex, *p, nullptr, nullptr)));
}

bool SpriteBatch::Source(const SpriteTexture& tex, const TexturePixels& p, int* sx, int* sy) const {
  const int x = static_cast<int>(std::lround(tex.u0 * static_cast<float>(p.w)));
  const int y = static_cast<int>(std::lround(tex.v0 * static_cast<float>(p.h)));
  if (sx) *sx = x;
  if (sy) *sy = y;
  return x >= 0 && y >= 0 && x + tex.w <= p.w && y + tex.h <= p.h;
}

void SpriteBatch::Corners(float x0, float y0, float x1, float y1, SDL_Color col, float u0, float v0, float u1, float v1) {
  const float x[4] = {x0, x1, x1, x0}, y[4] = {y0, y0, y1, y1}, u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) vertices.push_back({{x[i], y[i]}, col, {u[i], v[i]}});
  ++batchQuads;
}

void SpriteBatch::DrawSprite(const DrawItem& d, const SpriteTexture& tex) {
  float pw = d.w * view.scale, ph = d.h * view.scale;
  float cx = view.ox + d.x * view.scale, cy = view.oy + d.y * view.scale;
  if (tex) {
    const bool copy = tex.opaque && Channel8(d.color.a) == 255;
    float rot = d.rotation;
    float tw = static_cast<float>(tex.w), th = static_cast<float>(tex.h);
    if (float left = 0, top = 0; TexelPlace(d, tex, left, top)) {
      // Drawn at about the texture's own size: place it texel on pixel. Sharp, and the
      // software renderer copies instead of resampling.
      cx = left + tw * 0.5f;
      cy = top + th * 0.5f;
      pw = std::copysign(tw, pw);
      ph = std::copysign(th, ph);
      // Straight into the software renderer's pixels, unless SDL holds a batch of this very
      // texture (joining it keeps one call, and the order).
      if (direct_ && pw > 0 && ph > 0 && !(batchQuads > 0 && !batchSolid && batchTexture == tex.texture) &&
          DrawDirect(d, tex, static_cast<int>(left), static_cast<int>(top), copy))
        return;
    } else if (direct_ && rot == 0 && pw > 0 && ph > 0 &&
               !(batchQuads > 0 && !batchSolid && batchTexture == tex.texture) &&
               DrawStretched(d, tex, cx, cy, pw, ph, copy)) {
      return;
    }
    Use(tex.texture, false, copy);
    if (tex.shown && rot == 0 && pw > 0 && ph > 0) {
      // Only where it shows: a screen-sized overlay's clear middle costs nothing.
      const float x0 = cx - pw * 0.5f, y0 = cy - ph * 0.5f, sx = pw / tw, sy = ph / th;
      const float du = (tex.u1 - tex.u0) / tw, dv = (tex.v1 - tex.v0) / th;
      const SDL_Color col = ToSdl(d.color);
      for (const PixelRect& r : *tex.shown) {
        if (batchQuads >= kMaxQuadsPerCall) Flush();
        const float rx0 = static_cast<float>(r.x), ry0 = static_cast<float>(r.y);
        const float rx1 = static_cast<float>(r.x + r.w), ry1 = static_cast<float>(r.y + r.h);
        Corners(x0 + rx0 * sx, y0 + ry0 * sy, x0 + rx1 * sx, y0 + ry1 * sy, col, tex.u0 + rx0 * du, tex.v0 + ry0 * dv,
                tex.u0 + rx1 * du, tex.v0 + ry1 * dv);
      }
      return;
    }
    // SDL's software renderer turns axis-aligned quads into plain copies and gets a
    // one-axis mirror at 90 or 270 degrees wrong; a hundredth of a degree keeps such a
    // quad on the triangle path (under 0.2 px at the corners of a 1000 px sprite).
    if ((pw < 0) != (ph < 0) && std::fabs(std::fmod(std::fabs(rot), 180.0f) - 90.0f) < 1e-3f) rot += 0.01f;
    Quad(cx, cy, pw * 0.5f, ph * 0.5f, rot, ToSdl(d.color), &tex);
    return;
  }
  // Missing sprite: a faint outline keeps the layout readable without shouting.
  Use(nullptr, true);
  SDL_Color col{210, 210, 210, static_cast<Uint8>(Channel8(d.color.a) * 3 / 5)};
  float hw = std::fabs(pw) * 0.5f, hh = std::fabs(ph) * 0.5f;
  float t = std::max(1.0f, view.scale * 3);  // line width
  float rad = d.rotation * std::numbers::pi_v<float> / 180.0f, c = std::cos(rad), s = std::sin(rad);
  auto edge = [&](float ex, float ey, float ehw, float ehh) {
    Quad(cx + ex * c + ey * s, cy - ex * s + ey * c, ehw, ehh, d.rotation, col);
  };
  edge(0, -hh + t / 2, hw, t / 2);
  edge(0, hh - t / 2, hw, t / 2);
  edge(-hw + t / 2, 0, t / 2, hh - t);
  edge(hw - t / 2, 0, t / 2, hh - t);
}

const SpriteBatch::TexturePixels* SpriteBatch::PixelsOf(SDL_Texture* tex) {
  for (auto it = pixelsOf_.rbegin(); it != pixelsOf_.rend(); ++it)
    if (it->texture == tex) return it->pixels ? &*it : nullptr;
  TexturePixels p;
  p.texture = tex;
  Uint32 format = 0;
  int access = 0;
  void* pixels = nullptr;
  int pitch = 0;
  // A streaming texture of the software renderer is a surface in memory in its own format
  // (ARGB8888 needs no conversion): locking hands out its pixels, unlocking does nothing.
  if (SDL_QueryTexture(tex, &format, &access, &p.w, &p.h) == 0 && format == SDL_PIXELFORMAT_ARGB8888 &&
      access == SDL_TEXTUREACCESS_STREAMING && SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
    SDL_UnlockTexture(tex);
    p.pixels = static_cast<const uint32_t*>(pixels);
    p.pitch = pitch / 4;
  }
  pixelsOf_.push_back(p);
  return p.pixels ? &pixelsOf_.back() : nullptr;
}

void SpriteBatch::SettleSdl() {
  if (batchQuads > 0) Flush();
  if (sdlQueued_) SDL_RenderFlush(renderer);
  sdlQueued_ = false;
}

bool SpriteBatch::DrawDirect(const DrawItem& d, const SpriteTexture& tex, int left, int top, bool copy) {
  const TexturePixels* p = PixelsOf(tex.texture);
  int sx = 0, sy = 0;
  if (!p || !Source(tex, *p, &sx, &sy)) return false;
  const uint32_t* from = p->pixels + static_cast<std::ptrdiff_t>(sy) * p->pitch + sx;
  if (!tex.shown) {
    BlitDirect(tex.texture, from, p->pitch, tex.w, tex.h, left, top, copy, ToSdl(d.color), clip);
    return true;
  }
  for (const PixelRect& r : *tex.shown)  // only where it shows
    BlitDirect(tex.texture, from + static_cast<std::ptrdiff_t>(r.y) * p->pitch + r.x, p->pitch, r.w, r.h, left + r.x,
               top + r.y, copy, ToSdl(d.color), clip);
  return true;
}

bool SpriteBatch::DrawStretched(const DrawItem& d, const SpriteTexture& tex, float cx, float cy, float pw, float ph,
                                bool copy) {
  // The whole pixels SDL's software renderer would cover with this quad (it truncates).
  const int left = static_cast<int>(cx - pw * 0.5f), top = static_cast<int>(cy - ph * 0.5f);
  const int w = static_cast<int>(pw), h = static_cast<int>(ph);
  if (w <= 0 || h <= 0) return true;  // SDL would draw nothing either
  if (w > SpriteCache::kMaxTextureSize || h > SpriteCache::kMaxTextureSize) return false;
  // Large sprites (panels, the cell, the balloon) hold their size for many frames: resampled
  // once. Small ones change size often (a zoom, a stand-in sheet) and cost little to resample.
  const bool keep = w * h >= kKeepStretchedPixels;
  auto it = stretched_.end();
  if (keep)
    it = std::find_if(stretched_.begin(), stretched_.end(), [&](const Stretched& s) {
      return s.w == w && s.h == h && s.tw == tex.w && s.th == tex.h && s.sprite == d.sprite;
    });
  SDL_Surface* to = it != stretched_.end() ? it->pixels : nullptr;
  if (!to) {
    const TexturePixels* p = PixelsOf(tex.texture);
    int sx = 0, sy = 0;
    if (!p || !Source(tex, *p, &sx, &sy)) return false;
    if (keep) {
      to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    } else {
      if (!scratch_ || scratch_->w < w || scratch_->h < h) {
        SDL_FreeSurface(scratch_);
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 64), std::max(h, 64), 32, SDL_PIXELFORMAT_ARGB8888);
      }
      to = scratch_;
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(p->pixels + static_cast<std::ptrdiff_t>(sy) * p->pitch + sx), tex.w, tex.h, 32,
        p->pitch * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect into{0, 0, w, h};
    const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, &into) == 0;
    SDL_FreeSurface(from);
    if (!ok) {
      if (keep) SDL_FreeSurface(to);
      return false;
    }
    if (keep) {
      // A sheet's content follows from its sprite and size alone, so the copy holds for as
      // long as the sprite is drawn at this size from a sheet of that size.
      if (stretched_.size() >= kMaxStretched) {
        auto oldest = std::min_element(stretched_.begin(), stretched_.end(),
                                       [](const Stretched& a, const Stretched& b) { return a.lastDrawn < b.lastDrawn; });
        SDL_FreeSurface(oldest->pixels);
        stretched_.erase(oldest);
      }
      stretched_.push_back({d.sprite, tex.w, tex.h, w, h, to, framesDrawn});
      it = stretched_.end() - 1;
    }
  }
  if (it != stretched_.end()) it->lastDrawn = framesDrawn;
  BlitDirect(tex.texture, static_cast<const uint32_t*>(to->pixels), to->pitch / 4, w, h, left, top, copy,
             ToSdl(d.color), clip);
  return true;
}

void SpriteBatch::BlitDirect(const void* run, const uint32_t* src, int srcPitch, int w, int h, int left, int top,
                             bool copy, SDL_Color c, const SDL_Rect& within) {
  const int x0 = std::max(left, within.x), y0 = std::max(top, within.y);
  const int x1 = std::min(left + w, within.x + within.w), y1 = std::min(top + h, within.y + within.h);
  if (x1 <= x0 || y1 <= y0) return;  // nothing of it shows
  SettleSdl();
  if (!directRun_ || runSource_ != run) {
    ++drawCalls_;
    directRun_ = true;
    runSource_ = run;
  }
  const int dstPitch = direct_->pitch / 4;
  uint32_t* dst = static_cast<uint32_t*>(direct_->pixels) + static_cast<std::ptrdiff_t>(y0) * dstPitch + x0;
  src += static_cast<std::ptrdiff_t>(y0 - top) * srcPitch + (x0 - left);
  const Tint tint{c.r, c.g, c.b, c.a};
  if (copy && tint.white())
    CopyPixels(dst, dstPitch, src, srcPitch, x1 - x0, y1 - y0);
  else
    BlendPixels(dst, dstPitch, src, srcPitch, x1 - x0, y1 - y0, tint);
}

void SpriteBatch::DrawText(const DrawItem& d) {
  TextRenderer::Placement p;
  if (!text_->Place(d, view.scale, view.ox, view.oy, p)) return;
  const TexturePixels* px = direct_ && p.rotation == 0 ? PixelsOf(p.texture) : nullptr;
  if (px && px->w == p.dst.w && px->h == p.dst.h) {
    SDL_Rect within = clip;
    if (!p.clipped || SDL_IntersectRect(&within, &p.clip, &within))
      BlitDirect(p.texture, px->pixels, px->pitch, p.dst.w, p.dst.h, p.dst.x, p.dst.y, false, p.color, within);
    return;
  }
  Flush();
  text_->Draw(p);
  ++drawCalls_;
  sdlQueued_ = true;
  directRun_ = false;
  // The text code may have touched the clip; set ours again before the next item.
  clipKnown = false;
}

void SpriteBatch::DrawRect(const DrawItem& d) {
  if (d.w <= 0 || d.h <= 0) return;
  Use(nullptr, true);
  float pw = d.w * view.scale, ph = d.h * view.scale;
  Quad(view.ox + d.x * view.scale + pw / 2, view.oy + d.y * view.scale + ph / 2, pw / 2, ph / 2, 0,
       ToSdl(d.color));
}

void SpriteBatch::Draw(const DrawList& list, int pw, int ph, bool exact, SDL_Surface* direct) {
  view = CanvasView::Fit(pw, ph);
  // The scene fills the whole target (it extends past the canvas; see CanvasView).
  canvasPixels = {0, 0, std::max(pw, 0), std::max(ph, 0)};
  drawCalls_ = 0;
  vertices.clear();
  batchQuads = 0;
  clipKnown = false;
  // Straight in only where the target's pixels are plain 32-bit ones in the sprites' order.
  direct_ = direct && direct->pixels && direct->w == pw && direct->h == ph && !SDL_MUSTLOCK(direct) &&
                    (direct->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                     direct->format->format == SDL_PIXELFORMAT_RGB888)
                ? direct
                : nullptr;
  pixelsOf_.clear();
  directRun_ = false;
  sdlQueued_ = false;
  // Resampled sprites not drawn for a second are let go.
  std::erase_if(stretched_, [&](Stretched& s) {
    if (framesDrawn - s.lastDrawn <= 60) return false;
    SDL_FreeSurface(s.pixels);
    return true;
  });
  SDL_RenderSetClipRect(renderer, nullptr);
  if (canvasPixels.w <= 0 || canvasPixels.h <= 0) {
    Clear(list.clearColor);
    return;
  }

  // Sprites first: any that has no size ready at all is rasterised (in parallel) before
  // anything is drawn; the rest use what is ready.
  sprites_.BeginFrame();
  textures.assign(list.items.size(), SpriteTexture{});
  later.assign(list.items.size(), 0);
  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& d = list.items[i];
    if (d.kind == DrawItem::Kind::Sprite && d.color.a > 0 && d.w != 0 && d.h != 0 && Finite(d)) {
      bool waiting = false;
      textures[i] = sprites_.Get(d.sprite, d.w * view.scale, d.h * view.scale, &waiting);
      later[i] = waiting;
    }
  }
  if (sprites_.waitingCount() > 0) {
    // A new scene (or the start, or a screenshot) waits for its sprites: the frame is
    // whole. A sprite appearing alone mid-play is prepared off the frame and shows a
    // frame or two later, rather than stalling this one. Offscreen drawing (render tests)
    // always waits.
    if (framesDrawn < 2 || sprites_.waitingCount() >= kWaitForSprites || exact || alwaysWait_) {
      sprites_.RasteriseWaiting();
      for (size_t i = 0; i < list.items.size(); ++i) {
        if (!later[i]) continue;
        const DrawItem& d = list.items[i];
        textures[i] = sprites_.Get(d.sprite, d.w * view.scale, d.h * view.scale);
        later[i] = 0;
      }
    } else {
      sprites_.DeferWaiting();
    }
  }

  lateSprites_ = 0;
  // An opaque backdrop copied over the whole target leaves nothing of a clear to see.
  if (!CoversTarget(list)) Clear(list.clearColor);

  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& d = list.items[i];
    if (!Finite(d)) {
      if (!reportedBadItem) {
        reportedBadItem = true;
        Log::Error("render: skipped a draw item with a non-finite position or size");
      }
      continue;
    }
    if (d.kind != DrawItem::Kind::Text && (d.color.a <= 0 || d.w == 0 || d.h == 0)) continue;
    SDL_Rect c;
    if (!ItemClip(d, c)) continue;
    SetClip(c);
    switch (d.kind) {
      case DrawItem::Kind::Sprite:
        if (later[i] || textures[i].standIn) ++lateSprites_;  // on screen, but not as it should be
        if (!later[i]) DrawSprite(d, textures[i]);
        break;
      case DrawItem::Kind::Rect: DrawRect(d); break;
      case DrawItem::Kind::Text:
        if (text_) DrawText(d);
        break;
    }
  }
  Flush();
  SDL_RenderSetClipRect(renderer, nullptr);
  ++framesDrawn;
}

}  // namespace engine

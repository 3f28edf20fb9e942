#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir)
    : renderer_(renderer), dir_(std::move(spriteDir)) {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    int m = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxTextureSize,
                     info.max_texture_height > 0 ? info.max_texture_height : kMaxTextureSize);
    maxTexture_ = std::clamp(m, 8, kMaxTextureSize);
  }
}

SpriteCache::~SpriteCache() {
  for (auto& [name, s] : sprites_)
    for (auto& e : s.entries) SDL_DestroyTexture(e.texture);
  for (auto* t : retired_) SDL_DestroyTexture(t);
}

int SpriteCache::Bucket(float px) {
  if (!(px > 1)) return 1;  // also catches NaN
  if (px > 1e6f) px = 1e6f;
  // A hair of slack, so that 40.00001 px from float arithmetic stays 40.
  return static_cast<int>(std::ceil(px - 1e-3f));
}

size_t SpriteCache::textureCount() const {
  size_t n = 0;
  for (auto& [name, s] : sprites_) n += s.entries.size();
  return n;
}

bool SpriteCache::Load(const std::string& name, Sprite& s) {
  s.loaded = true;
  // Names come from scene data: keep them inside the sprite folder.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos) {
    Log::Error("sprite: refused name \"" + name + "\"");
    s.failed = true;
    return false;
  }
  std::string path = dir_ + "/" + name + ".svg";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("sprite: missing " + path);
    s.failed = true;
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  s.svg = buf.str();
  // A small raster gives the intrinsic aspect, so later rasters can cover any drawn shape.
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
  SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 256, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!probe || probe->w <= 0 || probe->h <= 0) {
    Log::Error("sprite: cannot read " + path + ": " + IMG_GetError());
    if (probe) SDL_FreeSurface(probe);
    s.failed = true;
    s.svg.clear();
    return false;
  }
  s.aspect = static_cast<float>(probe->h) / static_cast<float>(probe->w);
  SDL_FreeSurface(probe);
  return true;
}

bool SpriteCache::Rasterise(const std::string& name, Sprite& s, float pw, float ph, Entry& out) {
  // The SVG keeps its aspect: drive by the dimension that needs the larger scale.
  int tw = 0, th = 0;
  if (ph > pw * s.aspect) {
    th = std::min(Bucket(ph), maxTexture_);
    if (th / s.aspect > maxTexture_) th = std::max(1, static_cast<int>(maxTexture_ * s.aspect));
  } else {
    tw = std::min(Bucket(pw), maxTexture_);
    if (tw * s.aspect > maxTexture_) tw = std::max(1, static_cast<int>(maxTexture_ / s.aspect));
  }
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
  SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, tw, th) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!surf) {
    Log::Error("sprite: cannot rasterise " + name + ": " + IMG_GetError());
    return false;
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surf);
  out.w = surf->w;
  out.h = surf->h;
  SDL_FreeSurface(surf);
  if (!tex) {
    Log::Error("sprite: cannot create texture for " + name + ": " + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  out.texture = tex;
  out.lastUsed = frame_;
  ++rasterCount_;
  return true;
}

SDL_Texture* SpriteCache::Get(const std::string& name, float pw, float ph, int* tw, int* th) {
  Entry* e = Find(name, pw, ph);
  if (tw) *tw = e ? e->w : 0;
  if (th) *th = e ? e->h : 0;
  return e ? e->texture : nullptr;
}

SpriteCache::Entry* SpriteCache::Find(const std::string& name, float pw, float ph) {
  Sprite* sp;
  if (lastSprite_ && *lastName_ == name) {
    sp = lastSprite_;
  } else {
    auto it = sprites_.try_emplace(name).first;
    lastName_ = &it->first;
    lastSprite_ = sp = &it->second;
  }
  Sprite& s = *sp;
  if (!s.loaded && !Load(name, s)) return nullptr;
  if (s.failed) return nullptr;
  pw = std::max(std::fabs(pw), 1.0f);
  ph = std::max(std::fabs(ph), 1.0f);

  // How much an entry would be stretched: > 1 upscales, < 1 downscales.
  auto stretch = [&](const Entry& e) {
    return std::max(pw / static_cast<float>(e.w), ph / static_cast<float>(e.h));
  };
  Entry* best = nullptr;
  float bestScore = 0;
  Entry* growable = nullptr;
  for (auto& e : s.entries) {
    float k = stretch(e);
    if (k <= kMaxUpscale && k >= 1.0f / kMaxDownscale) {
      float score = std::fabs(std::log(k));
      if (!best || score < bestScore) {
        best = &e;
        bestScore = score;
      }
    } else if (k > kMaxUpscale && k <= kMaxDownscale * kMaxUpscale) {
      growable = &e;
    }
  }
  if (best) {
    best->lastUsed = frame_;
    return best;
  }
  Entry fresh;
  if (growable) {
    // Slightly too small: replace it with one of this size, so the crowd keeps one texture.
    if (!Rasterise(name, s, pw, ph, fresh)) return nullptr;
    retired_.push_back(growable->texture);
    *growable = fresh;
    return growable;
  }
  if (!Rasterise(name, s, pw, ph, fresh)) return nullptr;
  if (s.entries.size() >= kMaxTexturesPerSprite) {
    auto lru = std::min_element(s.entries.begin(), s.entries.end(),
                                [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
    retired_.push_back(lru->texture);
    *lru = fresh;
    return &*lru;
  }
  s.entries.push_back(fresh);
  return &s.entries.back();
}

void SpriteCache::EndFrame() {
  for (auto* t : retired_) SDL_DestroyTexture(t);
  retired_.clear();
  for (auto& [name, s] : sprites_) {
    auto& v = s.entries;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Entry& e) {
                             if (frame_ - e.lastUsed <= kEvictAfterFrames) return false;
                             SDL_DestroyTexture(e.texture);
                             return true;
                           }),
            v.end());
  }
  ++frame_;
}

}  // namespace engine

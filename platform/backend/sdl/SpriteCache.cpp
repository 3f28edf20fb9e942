#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// "enemy_swim_2" -> ("enemy_swim", 2); -1 when the name does not end in _<digits>.
int FrameNumber(const std::string& name, std::string& base) {
  size_t us = name.rfind('_');
  if (us == std::string::npos || us + 1 >= name.size() || name.size() - us > 4) return -1;
  for (size_t i = us + 1; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  base = name.substr(0, us);
  return std::stoi(name.substr(us + 1));
}

bool SafeName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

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
  for (auto& f : families_)
    for (auto& s : f->sheets) SDL_DestroyTexture(s.texture);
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
  for (auto& f : families_) n += f->sheets.size();
  return n;
}

bool SpriteCache::ReadSvg(const std::string& name, std::string& svg, float& aspect, std::string& why) const {
  std::string path = dir_ + "/" + name + ".svg";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "missing " + path;
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  svg = buf.str();
  // A small raster gives the intrinsic aspect, so later rasters can cover any drawn shape.
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 256, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!probe || probe->w <= 0 || probe->h <= 0) {
    why = "cannot read " + path + ": " + IMG_GetError();
    if (probe) SDL_FreeSurface(probe);
    return false;
  }
  aspect = static_cast<float>(probe->h) / static_cast<float>(probe->w);
  SDL_FreeSurface(probe);
  return true;
}

SpriteCache::Family* SpriteCache::LoadFamily(const std::vector<std::string>& names) {
  auto f = std::make_unique<Family>();
  for (const std::string& n : names) {
    std::string svg, why;
    float aspect = 1;
    if (!ReadSvg(n, svg, aspect, why)) return nullptr;
    f->names.push_back(n);
    f->svg.push_back(std::move(svg));
    f->aspect.push_back(aspect);
  }
  families_.push_back(std::move(f));
  return families_.back().get();
}

SpriteCache::Ref SpriteCache::Resolve(const std::string& name) {
  auto it = refs_.find(name);
  if (it != refs_.end()) return it->second;
  Ref ref;
  if (!SafeName(name)) {
    Log::Error("sprite: refused name \"" + name + "\"");
    refs_.emplace(name, ref);
    return ref;
  }
  // Frames <base>_0 .. <base>_k found on disk form one strip, when this name is among them.
  std::string base;
  int number = FrameNumber(name, base);
  if (number >= 0 && number < kMaxFrames) {
    std::vector<std::string> frames;
    for (int i = 0; i < kMaxFrames; ++i) {
      std::string n = base + "_" + std::to_string(i);
      std::ifstream probe(dir_ + "/" + n + ".svg");
      if (!probe) break;
      frames.push_back(n);
    }
    if (number < static_cast<int>(frames.size()) && frames.size() > 1) {
      if (Family* f = LoadFamily(frames)) {
        for (int i = 0; i < static_cast<int>(frames.size()); ++i) refs_[frames[i]] = {f, i};
        return refs_[name];
      }
    }
  }
  std::string svg, why;
  float aspect = 1;
  if (ReadSvg(name, svg, aspect, why)) {
    auto f = std::make_unique<Family>();
    f->names.push_back(name);
    f->svg.push_back(std::move(svg));
    f->aspect.push_back(aspect);
    families_.push_back(std::move(f));
    ref.family = families_.back().get();
  } else {
    Log::Error("sprite: " + why);
  }
  refs_[name] = ref;
  return ref;
}

bool SpriteCache::Rasterise(Family& f, int frame, float pw, float ph, Sheet& out) {
  // Each frame keeps its aspect; the one drawn decides whether width or height leads, and
  // the others follow at the same size.
  bool byHeight = ph > pw * f.aspect[static_cast<size_t>(frame)];
  int n = static_cast<int>(f.names.size());
  int lead = std::min(Bucket(byHeight ? ph : pw), maxTexture_);
  std::vector<SDL_Surface*> parts;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    float a = f.aspect[static_cast<size_t>(i)];
    int tw = 0, th = 0;
    if (byHeight) {
      th = lead;
      if (th / a > maxTexture_) th = std::max(1, static_cast<int>(maxTexture_ * a));
    } else {
      tw = lead;
      if (tw * a > maxTexture_) tw = std::max(1, static_cast<int>(maxTexture_ / a));
    }
    const std::string& svg = f.svg[static_cast<size_t>(i)];
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, tw, th) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
      Log::Error("sprite: cannot rasterise " + f.names[static_cast<size_t>(i)] + ": " + IMG_GetError());
      ok = false;
      break;
    }
    parts.push_back(s);
  }
  // Frames go left to right, in rows as wide as a texture may be (a long family of large
  // pictures, such as numbered page pictures, wraps instead of failing).
  std::vector<Cell> cells;
  int totalW = 0, totalH = 0;
  if (ok) {
    int x = 0, y = 0, rowH = 0;
    for (SDL_Surface* p : parts) {
      if (x > 0 && x + p->w > maxTexture_) {
        y += rowH + kPadding;
        x = rowH = 0;
      }
      cells.push_back({x, y, p->w, p->h});
      totalW = std::max(totalW, x + p->w);
      rowH = std::max(rowH, p->h);
      x += p->w + kPadding;
    }
    totalH = y + rowH;
  }
  if (ok && (totalW > maxTexture_ || totalH > maxTexture_)) {
    Log::Error("sprite: frames of " + f.names[0] + " do not fit one texture at this size");
    ok = false;
  }
  SDL_Texture* tex = nullptr;
  if (ok) {
    SDL_Surface* sheet = n == 1 ? parts[0] : SDL_CreateRGBSurfaceWithFormat(0, totalW, totalH, 32, SDL_PIXELFORMAT_RGBA32);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (sheet != parts[i] && sheet) {
        SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);  // copy alpha as it is
        SDL_Rect dst{cells[i].x, cells[i].y, cells[i].w, cells[i].h};
        SDL_BlitSurface(parts[i], nullptr, sheet, &dst);
      }
    }
    out.cells = cells;
    tex = sheet ? SDL_CreateTextureFromSurface(renderer_, sheet) : nullptr;
    if (sheet) {
      out.w = sheet->w;
      out.h = sheet->h;
    }
    if (sheet && sheet != parts[0]) SDL_FreeSurface(sheet);
    if (!tex) Log::Error("sprite: cannot create texture for " + f.names[0] + ": " + SDL_GetError());
  }
  for (SDL_Surface* p : parts) SDL_FreeSurface(p);
  if (!tex) return false;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  out.texture = tex;
  out.lastUsed = frame_;
  ++rasterCount_;
  return true;
}

SpriteCache::Sheet* SpriteCache::FindSheet(Family& f, int frame, float pw, float ph) {
  // How much a sheet's frame would be stretched: > 1 upscales, < 1 downscales.
  auto stretch = [&](const Sheet& s) {
    const Cell& c = s.cells[static_cast<size_t>(frame)];
    return std::max(pw / static_cast<float>(c.w), ph / static_cast<float>(c.h));
  };
  Sheet* best = nullptr;
  float bestScore = 0;
  Sheet* growable = nullptr;
  for (auto& s : f.sheets) {
    float k = stretch(s);
    if (k <= kMaxUpscale && k >= 1.0f / kMaxDownscale) {
      float score = std::fabs(std::log(k));
      if (!best || score < bestScore) {
        best = &s;
        bestScore = score;
      }
    } else if (k > kMaxUpscale && k <= kMaxDownscale * kMaxUpscale) {
      growable = &s;
    }
  }
  if (best) {
    best->lastUsed = frame_;
    return best;
  }
  Sheet fresh;
  if (!Rasterise(f, frame, pw, ph, fresh)) return nullptr;
  Sheet* slot = growable;  // slightly too small: replaced, so the crowd keeps one texture
  if (!slot && f.sheets.size() >= kMaxTexturesPerSprite)
    slot = &*std::min_element(f.sheets.begin(), f.sheets.end(),
                              [](const Sheet& a, const Sheet& b) { return a.lastUsed < b.lastUsed; });
  if (slot) {
    retired_.push_back(slot->texture);
    *slot = std::move(fresh);
    return slot;
  }
  f.sheets.push_back(std::move(fresh));
  return &f.sheets.back();
}

SpriteTexture SpriteCache::Get(const std::string& name, float pw, float ph) {
  Ref ref;
  if (lastName_ && *lastName_ == name) {
    ref = lastRef_;
  } else {
    ref = Resolve(name);
    auto it = refs_.find(name);
    lastName_ = &it->first;  // map nodes stay put
    lastRef_ = ref;
  }
  if (!ref.family) return {};
  pw = std::max(std::fabs(pw), 1.0f);
  ph = std::max(std::fabs(ph), 1.0f);
  Sheet* s = FindSheet(*ref.family, ref.frame, pw, ph);
  if (!s) return {};
  const Cell& c = s->cells[static_cast<size_t>(ref.frame)];
  SpriteTexture t;
  t.texture = s->texture;
  t.u0 = static_cast<float>(c.x) / static_cast<float>(s->w);
  t.v0 = static_cast<float>(c.y) / static_cast<float>(s->h);
  t.u1 = static_cast<float>(c.x + c.w) / static_cast<float>(s->w);
  t.v1 = static_cast<float>(c.y + c.h) / static_cast<float>(s->h);
  t.w = c.w;
  t.h = c.h;
  return t;
}

void SpriteCache::EndFrame() {
  for (auto* t : retired_) SDL_DestroyTexture(t);
  retired_.clear();
  for (auto& f : families_) {
    auto& v = f->sheets;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Sheet& s) {
                             if (frame_ - s.lastUsed <= kEvictAfterFrames) return false;
                             SDL_DestroyTexture(s.texture);
                             return true;
                           }),
            v.end());
  }
  ++frame_;
}

}  // namespace engine

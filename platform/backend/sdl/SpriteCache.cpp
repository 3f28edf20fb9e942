#include "platform/backend/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <sstream>

#include "platform/backend/sdl/SoftTexture.h"
#include "platform/backend/sdl/Threads.h"
#include "platform/core/Log.h"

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

// The value of attribute `attr` inside `tag` (the text of one start tag), or "".
std::string Attribute(const std::string& tag, const char* attr) {
  const std::string a = attr;
  for (size_t at = tag.find(a); at != std::string::npos; at = tag.find(a, at + 1)) {
    // A whole attribute name: after white space, followed by =.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    size_t eq = at + a.size();
    while (eq < tag.size() && std::isspace(static_cast<unsigned char>(tag[eq]))) ++eq;
    if (eq >= tag.size() || tag[eq] != '=') continue;
    size_t q = eq + 1;
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    size_t end = tag.find(tag[q], q + 1);
    if (end == std::string::npos) return {};
    return tag.substr(q + 1, end - q - 1);
  }
  return {};
}

// A plain length ("240", "240px", "12.5"); 0 for anything else (percentages, em, junk).
float Length(const std::string& v) {
  if (v.empty()) return 0;
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  if (end == v.c_str() || !std::isfinite(f) || f <= 0) return 0;
  std::string unit(end);
  return unit.empty() || unit == "px" ? f : 0;
}

// The attributes of a start tag's text (after its name) other than those in `drop`, as text.
std::string OtherAttributes(const std::string& tag, std::initializer_list<const char*> drop, bool& ok) {
  std::string kept;
  size_t i = 0;
  ok = true;
  for (;;) {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size()) return kept;
    size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string name = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') break;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
    size_t end = tag.find(tag[i], i + 1);
    if (end == std::string::npos) break;
    bool dropped = std::any_of(drop.begin(), drop.end(), [&](const char* d) { return name == d; });
    if (!dropped) kept += " " + tag.substr(nameStart, end + 1 - nameStart);
    i = end + 1;
  }
  ok = false;
  return {};
}

// A float as text that reads back as the same float.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir, bool exactSizes, int workers)
    : renderer_(renderer), dir_(std::move(spriteDir)), exactSizes_(exactSizes) {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    int m = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxTextureSize,
                     info.max_texture_height > 0 ? info.max_texture_height : kMaxTextureSize);
    maxTexture_ = std::clamp(m, 8, kMaxTextureSize);
    // SDL's software textures are surfaces it has already zeroed.
    texturesStartClear_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    for (Uint32 i = 0; i < info.num_texture_formats && !atlasFormat_; ++i)
      if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) && !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]))
        atlasFormat_ = info.texture_formats[i];
  }
  if (!atlasFormat_) atlasFormat_ = SDL_PIXELFORMAT_ARGB8888;
  for (Uint32 f : {atlasFormat_, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)})
    if (SDL_PixelFormat* p = SDL_AllocFormat(f)) formats_.push_back(p);
  if (workers < 0) workers = std::clamp(static_cast<int>(UsableThreads()) - 1, 1, 2);
  if (!kThreadsAvailable) workers = 0;
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

SpriteCache::~SpriteCache() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
  for (auto& r : done_)
    if (r.surface) SDL_FreeSurface(r.surface);
  for (auto& f : families_) {
    for (auto& s : f->sheets) Free(*f, s);
    if (f->atlas) SDL_DestroyTexture(f->atlas);
  }
  for (auto* t : retired_) SDL_DestroyTexture(t);
  for (SDL_PixelFormat* p : formats_) SDL_FreeFormat(p);
}

void SpriteCache::Free(Family&, Sheet& s) {
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.pixels) SDL_FreeSurface(s.pixels);
  s.texture = nullptr;
  s.pixels = nullptr;
  bytes_ -= static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4;
}

SDL_Surface* SpriteCache::Convert(SDL_Surface* s) const {
  if (!s || s->format->format == atlasFormat_) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, atlasFormat_, 0);
  SDL_FreeSurface(s);
  return c;
}

bool SpriteCache::Pack(Family& f, Sheet* extra) {
  std::vector<Sheet*> all;
  for (auto& s : f.sheets)
    if (s.pixels) all.push_back(&s);
  if (extra) all.push_back(extra);
  std::sort(all.begin(), all.end(), [](const Sheet* a, const Sheet* b) { return a->h > b->h; });
  const int width = std::min(kAtlasWidth, maxTexture_);
  for (Sheet* s : all)
    if (s->w > width) return false;
  // Shelves, tallest first; the height doubles until everything fits. An atlas that is more
  // than half full is not packed again at its own height: a crowd zooming through its sizes
  // would repack (a new texture, every sheet uploaded again) every few new sheets.
  size_t area = 0;
  for (const Sheet* s : all) area += static_cast<size_t>(s->w + kPadding) * static_cast<size_t>(s->h + kPadding);
  int start = std::max(64, f.atlasH);
  if (f.atlas && area * 2 > static_cast<size_t>(f.atlasW) * static_cast<size_t>(f.atlasH)) start = f.atlasH * 2;
  for (int height = start; height <= maxTexture_; height *= 2) {
    int x = 0, y = 0, shelf = 0;
    bool fits = true;
    std::vector<std::pair<int, int>> at;
    for (Sheet* s : all) {
      if (x + s->w > width) {
        y += shelf;
        x = shelf = 0;
      }
      if (y + s->h > height) {
        fits = false;
        break;
      }
      at.push_back({x, y});
      x += s->w + kPadding;
      shelf = std::max(shelf, s->h + kPadding);
    }
    if (!fits) continue;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, atlasFormat_, SpriteTextureAccess(renderer_), width, height);
    if (!tex) return false;
    ++atlasCount_;
    // Cleared in bands from one small buffer kept for it: a zeroed buffer of the atlas's size
    // would be fresh memory (page faults) every time, in the frame that needed the sheet.
    constexpr int kBand = 64;
    if (zeroBand_.size() < static_cast<size_t>(width) * kBand * 4) zeroBand_.assign(static_cast<size_t>(width) * kBand * 4, 0);
    for (int y0 = 0; y0 < height && !texturesStartClear_; y0 += kBand) {
      SDL_Rect band{0, y0, width, std::min(kBand, height - y0)};
      SDL_UpdateTexture(tex, &band, zeroBand_.data(), width * 4);
    }
    for (size_t i = 0; i < all.size(); ++i) {
      Sheet* s = all[i];
      s->ax = at[i].first;
      s->ay = at[i].second;
      SDL_Rect r{s->ax, s->ay, s->w, s->h};
      SDL_UpdateTexture(tex, &r, s->pixels->pixels, s->pixels->pitch);
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    if (f.atlas) retired_.push_back(f.atlas);  // may still be in a pending batch
    f.atlas = tex;
    f.atlasW = width;
    f.atlasH = height;
    f.shelfX = x;
    f.shelfY = y;
    f.shelfH = shelf;
    return true;
  }
  return false;
}

int SpriteCache::Bucket(float px) {
  if (!(px > 1)) return 1;  // also catches NaN
  if (px > 1e6f) px = 1e6f;
  return static_cast<int>(std::ceil(px - 1e-3f));
}

int SpriteCache::ClassWidth(float px) const {
  int b = Bucket(px);
  if (exactSizes_ && b <= kExactUpTo) return b;
  // 8, 12, 16, 23, 32, 46, 64, 91, 128, ...: each about sqrt 2 larger than the one before.
  for (int k = 0;; ++k) {
    int c = Bucket(8.0f * std::pow(2.0f, static_cast<float>(k) / 2));
    if (c >= b || c >= kMaxTextureSize) return std::max(c, 1);
  }
}

float SpriteCache::SvgAspect(const std::string& svg) {
  size_t open = svg.find("<svg");
  if (open == std::string::npos) return 0;
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return 0;
  std::string tag = " " + svg.substr(open + 4, close - open - 4);
  std::string vb = Attribute(tag, "viewBox");
  if (!vb.empty()) {
    for (char& c : vb)
      if (c == ',') c = ' ';
    std::istringstream in(vb);
    float x, y, w, h;
    if (in >> x >> y >> w >> h && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) return h / w;
  }
  float w = Length(Attribute(tag, "width")), h = Length(Attribute(tag, "height"));
  return w > 0 && h > 0 ? h / w : 0;
}

SpriteCache::BandPlan SpriteCache::PlanBands(const std::string& svg) {
  BandPlan plan;
  // Percentages follow the view box, which each band changes; a nested <svg> has its own.
  if (svg.find('%') != std::string::npos) return plan;
  size_t open = svg.find("<svg");
  if (open == std::string::npos || svg.find("<svg", open + 4) != std::string::npos) return plan;
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return plan;
  if (close > open && svg[close - 1] == '/') --close;
  std::string tag = " " + svg.substr(open + 4, close - open - 4);
  if (!Attribute(tag, "preserveAspectRatio").empty()) return plan;
  std::string vb = Attribute(tag, "viewBox");
  for (char& c : vb)
    if (c == ',') c = ' ';
  std::istringstream in(vb);
  if (!(in >> plan.vx >> plan.vy >> plan.vw >> plan.vh) || !std::isfinite(plan.vx) || !std::isfinite(plan.vy) ||
      !std::isfinite(plan.vw) || !std::isfinite(plan.vh) || plan.vw <= 0 || plan.vh <= 0)
    return plan;
  std::string w = Attribute(tag, "width"), h = Attribute(tag, "height");
  // A size in other units (or none given) is left to the whole raster.
  plan.w = w.empty() ? plan.vw : Length(w);
  plan.h = h.empty() ? plan.vh : Length(h);
  if (!(plan.w > 0) || !(plan.h > 0)) return plan;
  // The view box must fill the size exactly: then every band has the same scale.
  const float sx = plan.w / plan.vw, sy = plan.h / plan.vh;
  if (std::fabs(sx - sy) > 1e-6f * sx) return plan;
  bool ok = false;
  plan.attrs = OtherAttributes(tag, {"width", "height", "viewBox", "preserveAspectRatio"}, ok);
  if (!ok) return plan;
  if (!w.empty()) plan.attrs += " width=\"" + w + "\"";
  plan.head = svg.substr(0, open) + "<svg";
  plan.tail = svg.substr(close);
  plan.ok = true;
  return plan;
}

int SpriteCache::BandRows(const BandPlan& plan, int cls) {
  // As the rasteriser sizes its surface: the height scaled by width / image width, rounded up.
  const float scale = static_cast<float>(cls) / plan.w;
  return static_cast<int>(std::ceil(plan.h * scale));
}

SDL_Surface* SpriteCache::RasteriseBand(const BandPlan& plan, int cls, int y0, int y1) {
  // The same picture through a view box that starts y0 pixels lower and is y1 - y0 pixels
  // tall: the rasteriser then produces exactly those rows at the same scale.
  const float scale = static_cast<float>(cls) / plan.w;  // px of the raster per px of the image
  const float units = plan.vh / plan.h;                   // view box units per px of the image
  const float rows = static_cast<float>(y1 - y0);
  // A hair short of the rows, so that the rasteriser's rounding up gives exactly `rows`.
  const float bandH = (rows - 0.25f) / scale;
  std::string text = plan.head + plan.attrs + " height=\"" + FloatText(bandH) + "\" viewBox=\"" +
                     FloatText(plan.vx) + " " + FloatText(plan.vy + static_cast<float>(y0) / scale * units) + " " +
                     FloatText(plan.vw) + " " + FloatText(bandH * units) + "\" preserveAspectRatio=\"none\"" + plan.tail;
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, cls, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (s && (s->h != y1 - y0 || s->format->BytesPerPixel != 4)) {
    IMG_SetError("a band of %d rows came out %d rows tall", y1 - y0, s->h);
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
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
  aspect = SvgAspect(svg);
  if (aspect > 0) return true;
  // No viewBox or plain size: a small raster tells the shape.
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 64, 0) : nullptr;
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
    f->bands.push_back(PlanBands(svg));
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
    f->bands.push_back(PlanBands(svg));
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

// Frames per row when each is cls wide: a family wider than a texture wraps into rows.
int SpriteCache::PerRow(int cls) const { return std::max(1, (maxTexture_ + kPadding) / (cls + kPadding)); }

int SpriteCache::ClassFor(const Family& f, int frame, float pw, float ph) const {
  // Every frame is rasterised at the class width; the drawn frame's shape decides which
  // width covers the draw.
  float lead = std::max(pw, ph / f.aspect[static_cast<size_t>(frame)]);
  int cls = std::min(ClassWidth(lead), maxTexture_);
  const int n = static_cast<int>(f.names.size());
  const float tallest = *std::max_element(f.aspect.begin(), f.aspect.end());
  auto fits = [&](int c) {
    int rows = (n + PerRow(c) - 1) / PerRow(c);
    float h = std::ceil(static_cast<float>(c) * tallest);
    return h <= static_cast<float>(maxTexture_) && rows * (static_cast<int>(h) + kPadding) - kPadding <= maxTexture_;
  };
  while (cls > 1 && !fits(cls)) cls = std::max(1, cls * 15 / 16);
  return cls;
}

SDL_Surface* SpriteCache::RasteriseFrame(const Family& f, size_t i, int cls, std::string& error) const {
  const std::string& svg = f.svg[i];
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, cls, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) error = "cannot rasterise " + f.names[i] + ": " + IMG_GetError();
  return s;
}

SpriteCache::Raster SpriteCache::Rasterise(Family& f, int cls) const {
  Raster r;
  r.family = &f;
  r.cls = cls;
  std::vector<SDL_Surface*> parts;
  for (size_t i = 0; i < f.names.size() && r.error.empty(); ++i)
    if (SDL_Surface* s = RasteriseFrame(f, i, cls, r.error)) parts.push_back(s);
  Compose(r, parts);
  return r;
}

void SpriteCache::Compose(Raster& r, std::vector<SDL_Surface*>& parts) const {
  const Family& f = *r.family;
  int maxW = 0, maxH = 0;
  for (SDL_Surface* s : parts) {
    maxW = std::max(maxW, s->w);
    maxH = std::max(maxH, s->h);
  }
  if (r.error.empty() && parts.empty()) r.error = "no frames of " + f.names[0];
  // Frames side by side, wrapping into rows when a row would be wider than a texture.
  const int perRow = std::min(PerRow(std::max(maxW, 1)), static_cast<int>(std::max<size_t>(parts.size(), 1)));
  const int rows = (static_cast<int>(parts.size()) + perRow - 1) / perRow;
  int totalW = 0;
  for (int i = 0; i < perRow && i < static_cast<int>(parts.size()); ++i) totalW += parts[static_cast<size_t>(i)]->w + (i > 0 ? kPadding : 0);
  if (rows > 1) totalW = perRow * (maxW + kPadding) - kPadding;
  const int totalH = rows * (maxH + kPadding) - kPadding;
  if (r.error.empty() && (totalW > maxTexture_ || totalH > maxTexture_))
    r.error = "frames of " + f.names[0] + " do not fit one texture at this size";
  if (r.error.empty()) {
    SDL_Surface* sheet = parts.size() == 1 ? parts[0] : SDL_CreateRGBSurfaceWithFormat(0, totalW, totalH, 32, SDL_PIXELFORMAT_RGBA32);
    int x = 0, y = 0, col = 0;
    for (SDL_Surface* p : parts) {
      if (col == perRow) {
        col = x = 0;
        y += maxH + kPadding;
      }
      if (sheet && sheet != p) {
        SDL_SetSurfaceBlendMode(p, SDL_BLENDMODE_NONE);  // copy alpha as it is
        SDL_Rect dst{x, y, p->w, p->h};
        SDL_BlitSurface(p, nullptr, sheet, &dst);
      }
      r.cells.push_back({x, y, p->w, p->h});
      x += (rows > 1 ? maxW : p->w) + kPadding;
      ++col;
    }
    if (!sheet) r.error = std::string("cannot make a sheet for ") + f.names[0] + ": " + SDL_GetError();
    r.surface = sheet;
    // A large sprite with no transparent pixel (a backdrop) can be drawn as a plain copy.
    if (sheet && sheet->h > kAtlasSheetMax && sheet->format->BytesPerPixel == 4 && sheet->format->Amask &&
        SDL_LockSurface(sheet) == 0) {
      const Uint32 amask = sheet->format->Amask;
      bool opaque = true;
      for (int y = 0; y < sheet->h && opaque; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sheet->pixels) + y * sheet->pitch);
        for (int x = 0; x < sheet->w; ++x)
          if ((row[x] & amask) != amask) {
            opaque = false;
            break;
          }
      }
      SDL_UnlockSurface(sheet);
      r.opaque = opaque;
      if (!opaque && r.cells.size() == 1) r.shown = ShownTiles(sheet);
    }
    if (sheet == parts[0]) parts.clear();  // the sheet itself
    // In the textures' format already: the upload is then a plain copy.
    if (r.surface) {
      r.surface = Convert(r.surface);
      if (!r.surface) r.error = std::string("cannot convert the sheet of ") + f.names[0] + ": " + SDL_GetError();
    }
  }
  for (SDL_Surface* p : parts)
    if (p != r.surface) SDL_FreeSurface(p);
  parts.clear();
}

SpriteCache::Sheet* SpriteCache::Install(Raster& r) {
  Family& f = *r.family;
  f.pending.erase(std::remove(f.pending.begin(), f.pending.end(), r.cls), f.pending.end());
  Sheet s;
  s.cls = r.cls;
  s.opaque = r.opaque;
  if (!r.shown.empty()) s.shown = std::make_shared<const std::vector<PixelRect>>(std::move(r.shown));
  s.cells = std::move(r.cells);
  s.lastUsed = frame_;
  bool ok = false;
  if (r.surface) {
    s.w = r.surface->w;
    s.h = r.surface->h;
    if (s.h <= kAtlasSheetMax && s.w <= std::min(kAtlasWidth, maxTexture_)) {
      // Into the family's atlas: the next free place on its shelves, else the whole atlas
      // is packed again (taller if need be).
      s.pixels = Convert(r.surface);
      r.surface = nullptr;
      if (s.pixels) {
        if (f.atlas && f.shelfX + s.w > f.atlasW) {
          f.shelfY += f.shelfH;
          f.shelfX = f.shelfH = 0;
        }
        if (f.atlas && f.shelfY + s.h <= f.atlasH) {
          s.ax = f.shelfX;
          s.ay = f.shelfY;
          SDL_Rect rect{s.ax, s.ay, s.w, s.h};
          ok = SDL_UpdateTexture(f.atlas, &rect, s.pixels->pixels, s.pixels->pitch) == 0;
          f.shelfX += s.w + kPadding;
          f.shelfH = std::max(f.shelfH, s.h + kPadding);
        } else {
          ok = Pack(f, &s);
        }
        if (!ok) {  // no room in any atlas: a texture of its own
          s.texture = CreateSpriteTexture(renderer_, s.pixels);
          SDL_FreeSurface(s.pixels);
          s.pixels = nullptr;
          ok = s.texture != nullptr;
        }
      }
    } else {
      s.texture = CreateSpriteTexture(renderer_, r.surface);
      ok = s.texture != nullptr;
    }
    if (!ok) r.error = "cannot create texture for " + f.names[0] + ": " + SDL_GetError();
  }
  if (r.surface) SDL_FreeSurface(r.surface);
  r.surface = nullptr;
  if (!ok) {
    if (s.pixels) SDL_FreeSurface(s.pixels);
    if (!f.broken) Log::Error("sprite: " + r.error);
    f.broken = true;
    return nullptr;
  }
  if (s.texture) {
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeLinear);
  }
  ++rasterCount_;
  bytes_ += static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4;
  auto at = std::lower_bound(f.sheets.begin(), f.sheets.end(), s.cls, [](const Sheet& a, int c) { return a.cls < c; });
  if (at != f.sheets.end() && at->cls == s.cls) {  // a screenshot raced a background raster
    if (at->texture) retired_.push_back(at->texture);
    at->texture = nullptr;
    Free(f, *at);
    *at = std::move(s);
    return &*at;
  }
  return &*f.sheets.insert(at, std::move(s));
}

bool SpriteCache::Pending(const Family& f, int cls) const {
  return std::find(f.pending.begin(), f.pending.end(), cls) != f.pending.end();
}

void SpriteCache::Request(Family& f, int cls) {
  if (cls < 1 || f.broken || Pending(f, cls)) return;
  f.pending.push_back(cls);
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back({&f, cls});
  }
  wake_.notify_one();
}

void SpriteCache::Work() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job j = jobs_.front();
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    Raster r = Rasterise(*j.family, j.cls);
    lock.lock();
    done_.push_back(std::move(r));
    --busy_;
    if (jobs_.empty() && busy_ == 0) idle_.notify_all();
  }
}

SpriteTexture SpriteCache::Get(const std::string& name, float pw, float ph, bool* waiting) {
  Ref ref;
  if (lastName_ && *lastName_ == name) {
    ref = lastRef_;
  } else {
    ref = Resolve(name);
    auto it = refs_.find(name);
    lastName_ = &it->first;  // map nodes stay put
    lastRef_ = ref;
  }
  if (!ref.family || ref.family->broken) return {};
  Family& f = *ref.family;
  pw = std::max(std::fabs(pw), 1.0f);
  ph = std::max(std::fabs(ph), 1.0f);
  const int cls = ClassFor(f, ref.frame, pw, ph);
  if (cls != f.lastCls) {
    if (f.lastCls != 0) f.sizeChanged = frame_;  // not the first draw: the size moves
    f.lastCls = cls;
  }
  auto at = std::lower_bound(f.sheets.begin(), f.sheets.end(), cls, [](const Sheet& a, int c) { return a.cls < c; });
  Sheet* use = nullptr;
  bool standIn = false;
  if (at != f.sheets.end() && at->cls == cls) {
    use = &*at;
  } else if (f.sheets.empty() || exact_) {
    // Nothing to stand in (or a screenshot wants the real size): rasterised before drawing.
    if (waiting) {
      *waiting = true;
      if (exact_) {
        bool queued = std::any_of(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.family == &f && j.cls == cls; });
        if (!queued) waiting_.push_back({&f, cls});
        return {};
      }
      // A sprite's first appearance waits for one class, the largest asked for this frame,
      // which stands in for the other sizes while they are prepared in the background.
      auto j = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& w) { return w.family == &f; });
      if (j == waiting_.end()) {
        waiting_.push_back({&f, cls});
      } else if (j->cls != cls) {
        Request(f, std::min(j->cls, cls));
        j->cls = std::max(j->cls, cls);
      }
      return {};
    }
    Raster r = Rasterise(f, cls);
    use = Install(r);
    if (!use) return {};
  } else {
    Request(f, cls);
    use = at != f.sheets.end() ? &*at : &f.sheets.back();  // the nearest larger, else the largest
    standIn = true;
  }
  use->lastUsed = frame_;
  // A sprite whose size is moving (a zoom, a crowd of sizes) gets the classes beside the one
  // it needs, and keeps them.
  if (frame_ - f.sizeChanged < 60 && use->cls == cls) {
    for (int side : {-1, 1}) {
      int n = exactSizes_ ? cls + side : side < 0 ? ClassWidth(static_cast<float>(cls) / 1.5f) : ClassWidth(static_cast<float>(cls) + 1);
      if (!f.maxCls) f.maxCls = ClassFor(f, 0, 1e6f, 1);
      if (n < 1 || n == cls || n > f.maxCls) continue;
      auto nb = std::lower_bound(f.sheets.begin(), f.sheets.end(), n, [](const Sheet& a, int c) { return a.cls < c; });
      if (nb != f.sheets.end() && nb->cls == n)
        nb->lastUsed = frame_;
      else
        Request(f, n);
    }
  }
  const Cell& c = use->cells[static_cast<size_t>(ref.frame)];
  SpriteTexture t;
  t.standIn = standIn;
  float tw = static_cast<float>(use->w), th = static_cast<float>(use->h), x = static_cast<float>(c.x),
        y = static_cast<float>(c.y);
  if (use->texture) {
    t.texture = use->texture;
    t.opaque = use->opaque;
    t.shown = use->shown.get();
  } else {
    t.texture = f.atlas;
    tw = static_cast<float>(f.atlasW);
    th = static_cast<float>(f.atlasH);
    x += static_cast<float>(use->ax);
    y += static_cast<float>(use->ay);
  }
  t.u0 = x / tw;
  t.v0 = y / th;
  t.u1 = (x + static_cast<float>(c.w)) / tw;
  t.v1 = (y + static_cast<float>(c.h)) / th;
  t.w = c.w;
  t.h = c.h;
  return t;
}

void SpriteCache::RasteriseWaiting() {
  if (waiting_.empty()) return;
  std::vector<Job> jobs;
  jobs.swap(waiting_);
  const size_t threads = std::clamp<size_t>(UsableThreads(), 1, kRasterThreads);
  // The frame waits for the slowest piece: every frame of a family is a piece of its own, and
  // a tall frame (a backdrop) is cut into bands, so that the threads share the work evenly.
  struct Piece {
    size_t job = 0, frame = 0;
    int y0 = 0, y1 = 0;  // rows of a band; y1 == 0: the whole frame
    int64_t cost = 0;
    SDL_Surface* surface = nullptr;
    std::string error;
  };
  std::vector<Piece> pieces;
  for (size_t j = 0; j < jobs.size(); ++j) {
    const Family& f = *jobs[j].family;
    const int cls = jobs[j].cls;
    for (size_t i = 0; i < f.names.size(); ++i) {
      const BandPlan& plan = f.bands[i];
      const int rows = plan.ok ? BandRows(plan, cls) : static_cast<int>(std::ceil(static_cast<float>(cls) * f.aspect[i]));
      const int bands = plan.ok ? std::clamp(rows / kBandRows, 1, static_cast<int>(threads)) : 1;
      for (int b = 0; b < bands; ++b) {
        Piece p;
        p.job = j;
        p.frame = i;
        if (bands > 1) {
          p.y0 = rows * b / bands;
          p.y1 = rows * (b + 1) / bands;
        }
        p.cost = static_cast<int64_t>(cls) * (bands > 1 ? p.y1 - p.y0 : rows);
        pieces.push_back(std::move(p));
      }
    }
  }
  // The largest first, so that the small ones fill in at the end.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.cost > b.cost; });
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t k; (k = next++) < pieces.size();) {
      Piece& p = pieces[k];
      const Family& f = *jobs[p.job].family;
      if (p.y1 > 0) {
        // Converted here, each band on its thread: the stacked frame is then in the
        // textures' format already.
        p.surface = Convert(RasteriseBand(f.bands[p.frame], jobs[p.job].cls, p.y0, p.y1));
        if (!p.surface) p.error = "cannot rasterise " + f.names[p.frame] + ": " + IMG_GetError();
      } else {
        p.surface = RasteriseFrame(f, p.frame, jobs[p.job].cls, p.error);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < std::min(threads, pieces.size()); ++i) helpers.emplace_back(run);
  run();
  for (auto& t : helpers) t.join();

  // Each job's frames, the bands of a frame stacked, into one sheet.
  std::vector<std::vector<std::vector<Piece*>>> byFrame(jobs.size());
  for (size_t j = 0; j < jobs.size(); ++j) byFrame[j].resize(jobs[j].family->names.size());
  for (Piece& p : pieces) byFrame[p.job][p.frame].push_back(&p);
  std::vector<Raster> out(jobs.size());
  auto assemble = [&](size_t j) {
    Raster& r = out[j];
    r.family = jobs[j].family;
    r.cls = jobs[j].cls;
    std::vector<SDL_Surface*> parts;
    for (size_t i = 0; i < byFrame[j].size() && r.error.empty(); ++i) {
      auto& frame = byFrame[j][i];
      std::sort(frame.begin(), frame.end(), [](const Piece* a, const Piece* b) { return a->y0 < b->y0; });
      if (frame.size() == 1) {
        if (!frame[0]->surface) r.error = frame[0]->error;
        else parts.push_back(frame[0]->surface);
        frame[0]->surface = nullptr;
        continue;
      }
      // A band that failed: the frame whole instead, as without bands.
      if (std::any_of(frame.begin(), frame.end(), [](const Piece* p) { return !p->surface; })) {
        if (SDL_Surface* s = RasteriseFrame(*r.family, i, r.cls, r.error)) parts.push_back(s);
        continue;
      }
      const int w = frame[0]->surface->w, h = frame.back()->y1;
      SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, w, h, frame[0]->surface->format->BitsPerPixel,
                                                          frame[0]->surface->format->format);
      if (!whole) {
        r.error = std::string("cannot make a sheet for ") + r.family->names[0] + ": " + SDL_GetError();
        continue;
      }
      for (Piece* p : frame) {
        SDL_Surface* band = p->surface;
        for (int y = 0; y < band->h; ++y)
          std::memcpy(static_cast<Uint8*>(whole->pixels) + static_cast<size_t>(p->y0 + y) * static_cast<size_t>(whole->pitch),
                      static_cast<const Uint8*>(band->pixels) + static_cast<size_t>(y) * static_cast<size_t>(band->pitch),
                      static_cast<size_t>(std::min(w, band->w)) * band->format->BytesPerPixel);
        SDL_FreeSurface(band);  // at once: a backdrop's bands and its sheet are megabytes each
        p->surface = nullptr;
      }
      parts.push_back(whole);
    }
    if (!r.error.empty()) {
      for (SDL_Surface* s : parts) SDL_FreeSurface(s);
      parts.clear();
    }
    Compose(r, parts);
  };
  // Stacking, checking and converting the sheets is work of its own: on the threads too.
  next = 0;
  auto runAssemble = [&] {
    for (size_t j; (j = next++) < jobs.size();) assemble(j);
  };
  helpers.clear();
  for (size_t i = 1; i < std::min(threads, jobs.size()); ++i) helpers.emplace_back(runAssemble);
  runAssemble();
  for (auto& t : helpers) t.join();
  for (auto& r : out) Install(r);
  for (Piece& p : pieces)
    if (p.surface) SDL_FreeSurface(p.surface);
}

void SpriteCache::DeferWaiting() {
  for (const Job& j : waiting_) Request(*j.family, j.cls);
  waiting_.clear();
}

void SpriteCache::BeginFrame() {
  const Uint64 start = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (workers_.empty() && !kThreadsAvailable) {
    // No threads: the queued rasters are made here, one or more per frame within a budget.
    for (bool first = true;; first = false) {
      if (!first && static_cast<double>(SDL_GetPerformanceCounter() - start) / freq > kRasterSecondsPerFrame) break;
      if (!RasteriseNextHere()) break;
    }
  }
  std::vector<Raster> ready;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (done_.empty()) return;
    ready.swap(done_);
  }
  size_t i = 0;
  for (; i < ready.size(); ++i) {
    if (i > 0 && static_cast<double>(SDL_GetPerformanceCounter() - start) / freq > kUploadSecondsPerFrame) break;
    Install(ready[i]);
  }
  if (i < ready.size()) {  // the rest next frame
    std::lock_guard<std::mutex> lock(mu_);
    done_.insert(done_.begin(), std::make_move_iterator(ready.begin() + static_cast<long>(i)),
                 std::make_move_iterator(ready.end()));
  }
}

bool SpriteCache::RasteriseNextHere() {
  Job j;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (jobs_.empty()) return false;
    j = jobs_.front();
    jobs_.pop_front();
  }
  Raster r = Rasterise(*j.family, j.cls);
  std::lock_guard<std::mutex> lock(mu_);
  done_.push_back(std::move(r));
  return true;
}

void SpriteCache::Drain() {
  if (workers_.empty()) {
    while (RasteriseNextHere()) {
    }
  } else {
    std::unique_lock<std::mutex> lock(mu_);
    idle_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
  }
  std::vector<Raster> ready;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ready.swap(done_);
  }
  for (auto& r : ready) Install(r);
}

void SpriteCache::EvictOver(size_t budget) {
  while (bytes_ > budget) {
    Family* of = nullptr;
    size_t idx = 0;
    uint64_t oldest = frame_;
    for (auto& f : families_)
      for (size_t i = 0; i < f->sheets.size(); ++i)
        if (f->sheets[i].lastUsed < oldest) {
          oldest = f->sheets[i].lastUsed;
          of = f.get();
          idx = i;
        }
    if (!of) return;  // everything left was used in this frame
    Free(*of, of->sheets[idx]);
    of->sheets.erase(of->sheets.begin() + static_cast<long>(idx));
  }
}

void SpriteCache::EndFrame() {
  for (auto* t : retired_) SDL_DestroyTexture(t);
  retired_.clear();
  for (auto& f : families_) {
    auto& v = f->sheets;
    // Each sprite keeps its latest sheet however long unused: a sprite that comes back (the
    // fever overlay, a panel) has a stand-in at once while its size is prepared.
    uint64_t latest = 0;
    for (const Sheet& s : v) latest = std::max(latest, s.lastUsed);
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](Sheet& s) {
                             if (frame_ - s.lastUsed <= kEvictAfterFrames || s.lastUsed == latest) return false;
                             Free(*f, s);
                             return true;
                           }),
            v.end());
  }
  EvictOver(kBudgetBytes);
  ++frame_;
}

}  // namespace engine

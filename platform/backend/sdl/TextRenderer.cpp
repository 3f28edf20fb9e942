#include "platform/backend/sdl/TextRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/backend/sdl/SoftTexture.h"
#include "platform/backend/sdl/Threads.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// A label texture unused this many frames is freed (about two seconds at 60 fps).
constexpr uint64_t kKeepFrames = 120;
// Textures kept per owner: an object may draw a few labels (text and shadow, title and value).
constexpr size_t kMaxPerOwner = 8;
constexpr int kMaxPixelSize = 1024;

Uint8 Channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

// The text with malformed bytes replaced, fit for a log line.
std::string Sanitised(const std::string& text) {
  std::string out;
  for (char32_t c : DecodeUtf8(text)) AppendUtf8(out, c);
  return out;
}

// Left is the start of a line: the right edge in a right-to-left paragraph.
HAlign Resolve(HAlign align, bool rtl) { return rtl && align == HAlign::Left ? HAlign::Right : align; }

}  // namespace

struct TextRenderer::Impl {
  struct Entry {
    std::string key;       // everything the raster depends on
    std::string identity;  // the key without the text: which of an owner's labels this is
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int yOffset = 0;      // texture top above the first line's top
    int blockHeight = 0;  // nominal height of the lines, for vertical alignment
    HAlign align = HAlign::Left;
    uint64_t lastUsed = 0;
    int order = 0;  // how many labels the owner had drawn before this one in its frame
  };
  struct Owner {
    std::vector<Entry> entries;
    uint64_t frame = 0;
    int drawn = 0;
  };

  SDL_Renderer* renderer;
  FontSet fonts;
  int64_t rasters = 0;
  uint64_t frame = 0;
  std::unordered_map<uint64_t, Owner> byOwner;
  std::unordered_map<std::string, Entry> anonymous;  // owner 0: cached by content alone
  std::unordered_set<std::string> logged;
  // A background Init: only it touches `fonts` until Wait() has joined it.
  std::thread init;
  std::vector<std::string> initErrors;
  bool initFailed = false;  // reported already: drawing stays silent

  Impl(SDL_Renderer* r, FontLookup lookup) : renderer(r), fonts(std::move(lookup)) {}

  void Wait() {
    if (!init.joinable()) return;
    init.join();
    for (const std::string& e : initErrors) Log::Error(e);
    initErrors.clear();
    initFailed = !fonts.ready();
  }

  ~Impl() {
    if (init.joinable()) init.join();
    for (auto& [id, o] : byOwner) {
      for (Entry& e : o.entries) Free(e);
    }
    for (auto& [key, e] : anonymous) Free(e);
  }

  static void Free(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
  }

  // Per-frame problems would otherwise flood the log.
  void ErrorOnce(const std::string& text) {
    if (logged.size() >= 256 || !logged.insert(text).second) return;
    Log::Error(text);
  }

  Entry* Find(uint64_t owner, const std::string& key, const std::string& identity) {
    if (owner == 0) {
      auto it = anonymous.find(key);
      if (it != anonymous.end()) return &it->second;
      Entry& e = anonymous[key];
      e.key = key;
      e.identity = identity;
      return &e;
    }
    Owner& o = byOwner[owner];
    if (o.frame != frame) {
      o.frame = frame;
      o.drawn = 0;
    }
    const int order = o.drawn++;
    for (Entry& e : o.entries) {
      if (e.key == key) {
        e.order = order;
        return &e;
      }
    }
    // A label whose text changed takes over its own old texture: the one this owner drew at
    // the same place in the previous frame, else one of the same font and box, else the
    // least recently used once the owner has its share.
    Entry* victim = nullptr;
    for (Entry& e : o.entries) {
      if (e.lastUsed != frame && e.order == order) victim = &e;
    }
    for (Entry& e : o.entries) {
      if (!victim && e.lastUsed != frame && e.identity == identity) victim = &e;
    }
    if (!victim && o.entries.size() >= kMaxPerOwner) {
      for (Entry& e : o.entries) {
        if (!victim || e.lastUsed < victim->lastUsed) victim = &e;
      }
    }
    if (!victim) {
      o.entries.emplace_back();
      victim = &o.entries.back();
    }
    Free(*victim);
    *victim = Entry{};
    victim->key = key;
    victim->identity = identity;
    victim->order = order;
    return victim;
  }

  // Lays the label out at its size, or the largest size down to minPx at which it fits.
  // The largest size from req.pixelSize down to minPx at which the text fits its box: a
  // wrapped text the box's height, a line its width. A line allowed maxLines > 1 lines (a
  // title) first tries one line, then up to maxLines lines within the box, at each size.
  // A size that keeps every word whole comes first; only when none does, a word wider than
  // the box is broken inside, at the largest size that then fits.
  TextLayout Fit(TextLayoutRequest req, int minPx, int boxW, int boxH, int maxLines = 0) {
    if (req.wrapWidth <= 0 && maxLines > 1 && boxW > 0) return FitTitle(req, minPx, boxW, boxH, maxLines);
    TextLayout layout = LayoutText(fonts, req);
    auto fits = [&](const TextLayout& l, bool whole) {
      if (l.lines.empty()) return false;
      if (req.wrapWidth > 0) return (boxH <= 0 || l.BlockHeight() <= boxH) && (!whole || !l.brokeWord);
      return boxW <= 0 || l.width <= boxW;
    };
    if (minPx >= req.pixelSize || layout.lines.empty() || fits(layout, true)) return layout;
    const int full = req.pixelSize;
    // The text shrinks as the size does, so the largest fitting size is found by halving
    // the range instead of trying every pixel size on the way down.
    auto largest = [&](bool whole) {
      int lo = minPx, hi = full - 1;
      TextLayout best;
      while (lo <= hi) {
        req.pixelSize = lo + (hi - lo) / 2;
        TextLayout l = LayoutText(fonts, req);
        if (fits(l, whole)) {
          best = std::move(l);
          lo = req.pixelSize + 1;
        } else {
          hi = req.pixelSize - 1;
        }
      }
      return best;
    };
    TextLayout best = largest(true);
    if (best.lines.empty() && req.wrapWidth > 0) best = fits(layout, false) ? std::move(layout) : largest(false);
    if (best.lines.empty()) {
      req.pixelSize = minPx;
      best = LayoutText(fonts, req);
    }
    return best;
  }

  TextLayout FitTitle(TextLayoutRequest req, int minPx, int boxW, int boxH, int maxLines) {
    // One line if it fits, else the text wrapped into at most maxLines lines inside the box;
    // empty when neither fits at this size.
    auto at = [&](int px) {
      req.pixelSize = px;
      req.wrapWidth = 0;
      TextLayout one = LayoutText(fonts, req);
      if (one.lines.empty() || one.width <= boxW) return one;
      req.wrapWidth = boxW;
      TextLayout wrapped = LayoutText(fonts, req);
      if (!wrapped.lines.empty() && !wrapped.brokeWord && static_cast<int>(wrapped.lines.size()) <= maxLines &&
          wrapped.width <= boxW && (boxH <= 0 || wrapped.BlockHeight() <= boxH))
        return wrapped;
      return TextLayout{};
    };
    const int full = req.pixelSize;
    TextLayout best = at(full);
    if (!best.lines.empty() || minPx >= full) {
      if (best.lines.empty()) best = at(minPx);
    } else {
      int lo = minPx, hi = full - 1;
      while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        TextLayout l = at(mid);
        if (!l.lines.empty()) {
          best = std::move(l);
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
    }
    if (best.lines.empty()) {  // too long even at the smallest size: wrapped at that size
      req.pixelSize = minPx;
      req.wrapWidth = boxW;
      best = LayoutText(fonts, req);
    }
    return best;
  }

  bool Rasterise(Entry& e, const TextLayout& layout, HAlign halign, bool fixedAlign) {
    e.align = fixedAlign ? halign : Resolve(halign, layout.rtl);
    int yOffset = 0;
    SDL_Surface* surface = RasteriseLayout(fonts, layout, e.align, &yOffset);
    if (!surface) return false;
    ++rasters;
    e.texture = CreateSpriteTexture(renderer, surface);
    e.w = surface->w;
    e.h = surface->h;
    SDL_FreeSurface(surface);
    if (!e.texture) {
      ErrorOnce(std::string("text: cannot create a label texture: ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    e.yOffset = yOffset;
    e.blockHeight = layout.BlockHeight();
    return true;
  }
};

TextRenderer::TextRenderer(SDL_Renderer* renderer) : TextRenderer(renderer, nullptr) {}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontLookup lookup)
    : impl_(std::make_unique<Impl>(renderer, std::move(lookup))) {}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::Init(std::vector<std::string>* errors) {
  impl_->Wait();
  return impl_->fonts.Init(errors);
}

void TextRenderer::InitInBackground() {
  Impl& m = *impl_;
  m.Wait();
  if (!kThreadsAvailable) {
    m.initFailed = !m.fonts.Init(nullptr);
    return;
  }
  m.init = std::thread([&m] { m.fonts.Init(&m.initErrors); });
}

bool TextRenderer::Ready() {
  impl_->Wait();
  return impl_->fonts.ready();
}

bool TextRenderer::Place(const DrawItem& item, float scale, float ox, float oy, Placement& out) {
  Impl& m = *impl_;
  if (item.kind != DrawItem::Kind::Text || item.text.empty()) return false;
  m.Wait();
  if (m.initFailed) return false;
  if (!m.fonts.ready() || !m.renderer) {
    m.ErrorOnce("text: no fonts (TextRenderer::Init failed or was not called); labels are not drawn");
    return false;
  }
  const float pxf = item.fontSize * scale;
  if (!std::isfinite(pxf) || !(scale > 0) || pxf < 0.5f) {
    m.ErrorOnce("text: bad font size " + std::to_string(item.fontSize) + " at scale " +
                std::to_string(scale) + " for \"" + Sanitised(item.text) + "\"");
    return false;
  }
  if (!std::isfinite(ox + item.x * scale) || !std::isfinite(oy + item.y * scale)) {
    m.ErrorOnce("text: bad position for \"" + Sanitised(item.text) + "\"");
    return false;
  }
  int px = static_cast<int>(std::lround(pxf));
  if (px > kMaxPixelSize) {
    m.ErrorOnce("text: font size " + std::to_string(px) + " px clamped to " +
                std::to_string(kMaxPixelSize));
    px = kMaxPixelSize;
  }
  int minPx = px;
  if (item.minFontSize > 0 && std::isfinite(item.minFontSize)) {
    minPx = std::clamp(static_cast<int>(std::lround(item.minFontSize * scale)), 1, px);
  }
  bool knownFont = true;
  FontSlotForAsset(item.font, &knownFont);
  if (!knownFont) m.ErrorOnce("text: unknown font '" + item.font + "', using zh_ch");

  const float bw = std::isfinite(item.w) ? std::max(0.0f, item.w * scale) : 0.0f;
  const float bh = std::isfinite(item.h) ? std::max(0.0f, item.h * scale) : 0.0f;
  const int boxW = static_cast<int>(std::lround(bw));
  const int boxH = static_cast<int>(std::lround(bh));
  const int wrapW = item.wrap ? boxW : 0;
  const int maxLines = item.wrap ? 0 : std::max(0, item.maxLines);
  const bool shrink = minPx < px;

  // Only what changes the pixels goes in the key: the box matters when it wraps or shrinks
  // the text, so a label sliding or resizing without reflow keeps its texture. Colour is
  // applied when drawing.
  std::string identity = item.font;
  identity += '\x1f';
  identity += std::to_string(px) + ',' + std::to_string(shrink ? minPx : 0) + ',' +
              std::to_string(wrapW) + ',' + std::to_string(shrink ? boxW : 0) + ',' +
              std::to_string(shrink && wrapW > 0 ? boxH : 0) + ',' +
              (maxLines > 1 ? std::to_string(maxLines) + ':' + std::to_string(boxW) + 'x' + std::to_string(boxH) + ',' : "") +
              std::to_string(static_cast<int>(item.halign)) + (item.bold ? "b" : "") +
              (item.uiRtl ? "r" : "") + (item.fixedAlign ? "f" : "");
  std::string key = identity + '\x1f' + item.text;

  Impl::Entry* e = m.Find(item.owner, key, identity);
  e->lastUsed = m.frame;
  if (!e->texture) {
    TextLayoutRequest req{item.text, item.font, item.bold, px, wrapW, item.uiRtl};
    TextLayout layout = m.Fit(req, minPx, boxW, boxH, maxLines);
    if (layout.invalidUtf8) m.ErrorOnce("text: invalid UTF-8 in \"" + Sanitised(item.text) + "\"");
    if (layout.lines.empty() || !m.Rasterise(*e, layout, item.halign, item.fixedAlign)) return false;
  }

  const float bx = ox + item.x * scale, by = oy + item.y * scale;
  float tx = bx, ty = by;
  if (e->align == HAlign::Center) tx = bx + (bw - static_cast<float>(e->w)) * 0.5f;
  if (e->align == HAlign::Right) tx = bx + bw - static_cast<float>(e->w);
  if (item.valign == VAlign::Middle) ty = by + (bh - static_cast<float>(e->blockHeight)) * 0.5f;
  if (item.valign == VAlign::Bottom) ty = by + bh - static_cast<float>(e->blockHeight);
  // Whole pixels keep the glyphs as sharp as they were rasterised.
  SDL_Rect dst{static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty)) - e->yOffset,
               e->w, e->h};

  const Uint8 alpha = Channel(item.color.a);
  if (alpha == 0) return false;
  out = Placement{};
  out.texture = e->texture;
  out.dst = dst;
  out.color = {Channel(item.color.r), Channel(item.color.g), Channel(item.color.b), alpha};
  if (item.clip.w > 0) {
    int x0 = static_cast<int>(std::floor(ox + item.clip.x * scale));
    int y0 = static_cast<int>(std::floor(oy + item.clip.y * scale));
    int x1 = static_cast<int>(std::ceil(ox + (item.clip.x + item.clip.w) * scale));
    int y1 = static_cast<int>(std::ceil(oy + (item.clip.y + item.clip.h) * scale));
    // An empty clip shows nothing.
    if (x1 <= x0 || y1 <= y0) return false;
    out.clipped = true;
    out.clip = {x0, y0, x1 - x0, y1 - y0};
  }
  if (item.rotation != 0 && std::isfinite(item.rotation)) {
    // Turned about the box centre.
    out.rotation = item.rotation;
    out.centre = {static_cast<int>(std::lround(bx + bw * 0.5f)) - dst.x,
                  static_cast<int>(std::lround(by + bh * 0.5f)) - dst.y};
  }
  return true;
}

void TextRenderer::Draw(const DrawItem& item, float scale, float ox, float oy) {
  Placement p;
  if (Place(item, scale, ox, oy, p)) Draw(p);
}

void TextRenderer::Draw(const Placement& p) {
  Impl& m = *impl_;
  SDL_SetTextureColorMod(p.texture, p.color.r, p.color.g, p.color.b);
  SDL_SetTextureAlphaMod(p.texture, p.color.a);
  SDL_Rect oldClip{0, 0, 0, 0};
  bool hadClip = false;
  if (p.clipped) {
    hadClip = SDL_RenderIsClipEnabled(m.renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(m.renderer, &oldClip);
    SDL_Rect c = p.clip;
    if (hadClip && !SDL_IntersectRect(&c, &oldClip, &c)) return;
    // SDL treats an empty clip rectangle as "no clipping": nothing is visible, draw nothing.
    if (c.w <= 0 || c.h <= 0) return;
    SDL_RenderSetClipRect(m.renderer, &c);
  }
  if (p.rotation != 0) {
    // SDL's angle runs clockwise.
    SDL_RenderCopyEx(m.renderer, p.texture, nullptr, &p.dst, -p.rotation, &p.centre, SDL_FLIP_NONE);
  } else {
    SDL_RenderCopy(m.renderer, p.texture, nullptr, &p.dst);
  }
  if (p.clipped) SDL_RenderSetClipRect(m.renderer, hadClip ? &oldClip : nullptr);
}

void TextRenderer::EndFrame() {
  Impl& m = *impl_;
  ++m.frame;
  auto stale = [&](const Impl::Entry& e) { return m.frame - e.lastUsed > kKeepFrames; };
  for (auto it = m.byOwner.begin(); it != m.byOwner.end();) {
    std::vector<Impl::Entry>& list = it->second.entries;
    for (Impl::Entry& e : list) {
      if (stale(e)) Impl::Free(e);
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Impl::Entry& e) { return e.texture == nullptr; }),
               list.end());
    it = list.empty() ? m.byOwner.erase(it) : std::next(it);
  }
  for (auto it = m.anonymous.begin(); it != m.anonymous.end();) {
    if (stale(it->second) || !it->second.texture) {
      Impl::Free(it->second);
      it = m.anonymous.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Surface* TextRenderer::RenderToSurface(const std::string& text, const std::string& font,
                                           bool bold, int pixelSize, uint32_t rgba,
                                           int wrapWidthPx, HAlign align) {
  Impl& m = *impl_;
  m.Wait();
  if (!m.fonts.ready()) return nullptr;
  if (pixelSize < 1 || pixelSize > kMaxPixelSize) {
    Log::Error("text: bad pixel size " + std::to_string(pixelSize));
    return nullptr;
  }
  TextLayoutRequest req{text, font, bold, pixelSize, std::max(0, wrapWidthPx), false};
  TextLayout layout = LayoutText(m.fonts, req);
  if (layout.invalidUtf8) Log::Error("text: invalid UTF-8 in \"" + Sanitised(text) + "\"");
  SDL_Surface* s = RasteriseLayout(m.fonts, layout, Resolve(align, layout.rtl), nullptr);
  if (!s) return nullptr;
  const Uint8 r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
  if (rgba != 0xFFFFFFFFu && SDL_LockSurface(s) == 0) {
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        Uint8 pr, pg, pb, pa;
        SDL_GetRGBA(row[x], s->format, &pr, &pg, &pb, &pa);
        row[x] = SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>(pa * a / 255));
      }
    }
    SDL_UnlockSurface(s);
  }
  return s;
}

int TextRenderer::MeasureLine(const std::string& text, const std::string& font, bool bold,
                              int pixelSize, bool shaped) {
  Impl& m = *impl_;
  m.Wait();
  if (!m.fonts.ready() || pixelSize < 1 || pixelSize > kMaxPixelSize) return 0;
  TextLayout layout = LayoutText(m.fonts, {text, font, bold, pixelSize, 0, false});
  int widest = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    widest = std::max(widest, MeasureLayoutLine(m.fonts, layout, i, shaped));
  }
  return widest;
}

int64_t TextRenderer::rasterCount() const { return impl_->rasters; }

std::string TextRenderer::FontPath(const std::string& font, bool bold) const {
  impl_->Wait();
  const FontSet& fonts = impl_->fonts;
  return fonts.Path(fonts.Primary(FontSlotForAsset(font), bold), bold);
}

}  // namespace engine

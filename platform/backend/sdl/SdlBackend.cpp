#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

#include "platform/backend/sdl/CanvasView.h"
#include "platform/backend/sdl/SdlAudio.h"
#include "platform/backend/sdl/SpriteCache.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

constexpr int kMaxQuadsPerCall = 8192;
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;
constexpr double kNoVsyncInterval = 1.0 / 400.0;  // faster than any display refreshes
// A sprite drawn within this many pixels of its texture's size is drawn at exactly that size.
constexpr float kSnapPixels = 1.5f;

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

// Key names the game asks for; other keys are not reported.
std::string KeyName(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_KP_0: return "0";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "Escape";  // a phone's back button acts as Escape
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    default: return {};
  }
}

bool AllowedUrl(const std::string& url) {
  std::string lower;
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;  // spaces, controls
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const char* scheme : {"http://", "https://", "market://"}) {
    std::string s = scheme;
    if (lower.size() > s.size() && lower.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

struct SdlBackend::Impl {
  BackendConfig config;
  bool open = false;
  bool videoInit = false;
  bool eventsInit = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  std::unique_ptr<SpriteCache> sprites;
  std::unique_ptr<TextRenderer> text;
  bool textReady = false;
  SdlAudio audio;
  bool offscreenFullscreen = false;

  // Drawing state of the frame being built.
  CanvasView view;
  SDL_Rect canvasPixels{};
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;  // the fixed quad pattern, long enough for one call
  SDL_Texture* batchTexture = nullptr;
  bool batchSolid = false;  // the batch draws untextured geometry
  int batchQuads = 0;
  SDL_Rect clip{};
  bool clipKnown = false;
  int drawCalls = 0;
  int lastDrawCalls = 0;
  bool reportedGeometryError = false;
  bool reportedBadItem = false;

  DrawList last;  // kept for screenshots at a larger size
  bool haveLast = false;

  // Lifecycle and input state.
  bool background = false;
  std::map<SDL_Keycode, std::string> keysDown;  // name sent on key down, for the key up
  std::map<SDL_FingerID, int> fingers;          // finger -> pointer id (1, 2, ...)

  // Frame pacing.
  Uint64 perfFreq = SDL_GetPerformanceFrequency();
  Uint64 perfStart = SDL_GetPerformanceCounter();
  bool vsync = false;
  double lastWait = -1;
  int fastFrames = 0;

  Impl() {
    indices.reserve(static_cast<size_t>(kMaxQuadsPerCall) * 6);
    for (int q = 0; q < kMaxQuadsPerCall; ++q) {
      int b = q * 4;
      for (int i : {b, b + 1, b + 2, b, b + 2, b + 3}) indices.push_back(i);
    }
    vertices.reserve(4096);
  }

  double Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - perfStart) / static_cast<double>(perfFreq);
  }

  void OutputSize(int& w, int& h) const {
    w = h = 0;
    if (surface) {
      w = surface->w;
      h = surface->h;
    } else if (renderer) {
      SDL_GetRendererOutputSize(renderer, &w, &h);
    }
  }

  // --- drawing -------------------------------------------------------------------------

  void Flush() {
    if (batchQuads > 0) {
      int rc = SDL_RenderGeometry(renderer, batchSolid ? nullptr : batchTexture, vertices.data(),
                                  static_cast<int>(vertices.size()), indices.data(), batchQuads * 6);
      ++drawCalls;
      if (rc != 0 && !reportedGeometryError) {
        reportedGeometryError = true;
        Log::Error(std::string("render: geometry call failed: ") + SDL_GetError());
      }
    }
    vertices.clear();
    batchQuads = 0;
  }

  // Makes `r` the clip rect; flushes what was batched under the old one.
  void SetClip(const SDL_Rect& r) {
    if (clipKnown && SameRect(r, clip)) return;
    Flush();
    clip = r;
    clipKnown = true;
    SDL_RenderSetClipRect(renderer, &clip);
  }

  // Pixel clip of an item: its clip rect within the canvas. False when nothing is visible.
  bool ItemClip(const DrawItem& d, SDL_Rect& out) const {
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

  void Use(SDL_Texture* tex, bool solid) {
    if (batchQuads > 0 && (solid != batchSolid || (!solid && tex != batchTexture))) Flush();
    if (batchQuads >= kMaxQuadsPerCall) Flush();
    batchSolid = solid;
    batchTexture = tex;
  }

  // A quad centred at (cx, cy) pixels with signed half extents, rotated counter-clockwise
  // on screen by `deg`; a negative extent mirrors the texture along that axis.
  void Quad(float cx, float cy, float hw, float hh, float deg, SDL_Color col, const SpriteTexture* uv = nullptr) {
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

  void DrawSprite(const DrawItem& d) {
    float pw = d.w * view.scale, ph = d.h * view.scale;
    float cx = view.ox + d.x * view.scale, cy = view.oy + d.y * view.scale;
    SpriteTexture tex = sprites->Get(d.sprite, pw, ph);
    if (tex) {
      Use(tex.texture, false);
      float rot = d.rotation;
      float tw = static_cast<float>(tex.w), th = static_cast<float>(tex.h);
      if (rot == 0 && std::fabs(std::fabs(pw) - tw) < kSnapPixels && std::fabs(std::fabs(ph) - th) < kSnapPixels) {
        // Drawn at about the texture's own size: place it texel on pixel. Sharp, and the
        // software renderer copies instead of resampling.
        float left = std::round(cx - tw * 0.5f), top = std::round(cy - th * 0.5f);
        cx = left + tw * 0.5f;
        cy = top + th * 0.5f;
        pw = std::copysign(tw, pw);
        ph = std::copysign(th, ph);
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

  void DrawRect(const DrawItem& d) {
    if (d.w <= 0 || d.h <= 0) return;
    Use(nullptr, true);
    float pw = d.w * view.scale, ph = d.h * view.scale;
    Quad(view.ox + d.x * view.scale + pw / 2, view.oy + d.y * view.scale + ph / 2, pw / 2, ph / 2, 0,
         ToSdl(d.color));
  }

  // Draws `list` into the current target of pw x ph pixels.
  void DrawFrame(const DrawList& list, int pw, int ph) {
    view = CanvasView::Fit(pw, ph);
    // The scene fills the whole target (it extends past the canvas; see CanvasView).
    canvasPixels = {0, 0, std::max(pw, 0), std::max(ph, 0)};
    drawCalls = 0;
    vertices.clear();
    batchQuads = 0;
    clipKnown = false;

    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_Color bg = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer);
    if (canvasPixels.w <= 0 || canvasPixels.h <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    for (const DrawItem& d : list.items) {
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
        case DrawItem::Kind::Sprite: DrawSprite(d); break;
        case DrawItem::Kind::Rect: DrawRect(d); break;
        case DrawItem::Kind::Text:
          Flush();
          if (textReady) {
            text->Draw(d, view.scale, view.ox, view.oy);
            ++drawCalls;
            // The text code may have touched the clip; set ours again before the next item.
            clipKnown = false;
          }
          break;
      }
    }
    Flush();
    SDL_RenderSetClipRect(renderer, nullptr);
  }
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}

SdlBackend::~SdlBackend() { Close(); }

bool SdlBackend::DisplayAvailable(std::string* why) {
  auto no = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0))
    return no(std::string("SDL_VIDEODRIVER is ") + driver);
#if defined(__linux__) && !defined(__ANDROID__)
  bool drm = driver && SDL_strcasecmp(driver, "kmsdrm") == 0;
  if (!drm && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    return no("neither DISPLAY nor WAYLAND_DISPLAY is set");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no(std::string("no video: ") + SDL_GetError());
  const char* current = SDL_GetCurrentVideoDriver();
  std::string name = current ? current : "";
  bool real = !name.empty() && name != "dummy" && name != "offscreen" && SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!real) return no("video driver " + (name.empty() ? std::string("(none)") : name) + " has no display");
  if (why) why->clear();
  return true;
}

bool SdlBackend::Open(const BackendConfig& config) {
  Impl& m = *impl_;
  if (m.open) {
    Log::Error("sdl: Open called on an open backend");
    return false;
  }
  if (config.windowWidth <= 0 || config.windowHeight <= 0 || config.windowWidth > 16384 ||
      config.windowHeight > 16384) {
    Log::Error("sdl: bad window size " + std::to_string(config.windowWidth) + "x" +
               std::to_string(config.windowHeight));
    return false;
  }
  m.config = config;
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("sdl: cannot start events: ") + SDL_GetError());
    return false;
  }
  m.eventsInit = true;

  if (config.offscreen) {
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, config.windowWidth, config.windowHeight, 32,
                                               SDL_PIXELFORMAT_RGBA32);
    m.renderer = m.surface ? SDL_CreateSoftwareRenderer(m.surface) : nullptr;
    if (!m.renderer) {
      Log::Error(std::string("sdl: cannot create the offscreen renderer: ") + SDL_GetError());
      Close();
      return false;
    }
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("sdl: cannot start video: ") + SDL_GetError());
      Close();
      return false;
    }
    m.videoInit = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.windowWidth, config.windowHeight, flags);
    if (!m.window) {
      Log::Error(std::string("sdl: cannot create the window: ") + SDL_GetError());
      Close();
      return false;
    }
    SDL_SetWindowMinimumSize(m.window, 90, 160);
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    m.renderer = SDL_CreateRenderer(m.window, -1, rflags);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, 0);  // e.g. software only
    if (!m.renderer) {
      Log::Error(std::string("sdl: cannot create a renderer: ") + SDL_GetError());
      Close();
      return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m.renderer, &info) == 0) {
      m.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      Log::Debug(std::string("sdl: renderer ") + info.name + (m.vsync ? ", vsync" : ", no vsync"));
    }
  }
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
  IMG_Init(IMG_INIT_PNG);

  m.sprites = std::make_unique<SpriteCache>(m.renderer, config.assetDir + "/sprites");
  m.text = std::make_unique<TextRenderer>(m.renderer);
  m.textReady = m.text->Init();
  if (!m.textReady) Log::Error("sdl: no font could be opened; text is not drawn");
  m.audio.Open(config.soundDir);

  m.background = false;
  m.haveLast = false;
  m.lastWait = -1;
  m.fastFrames = 0;
  m.open = true;
  return true;
}

void SdlBackend::Close() {
  Impl& m = *impl_;
  m.audio.Close();
  m.text.reset();  // textures belong to the renderer: free them first
  m.sprites.reset();
  m.textReady = false;
  if (m.renderer) SDL_DestroyRenderer(m.renderer);
  m.renderer = nullptr;
  if (m.surface) SDL_FreeSurface(m.surface);
  m.surface = nullptr;
  if (m.window) SDL_DestroyWindow(m.window);
  m.window = nullptr;
  if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m.videoInit = false;
  if (m.eventsInit) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  m.eventsInit = false;
  m.keysDown.clear();
  m.fingers.clear();
  m.haveLast = false;
  m.open = false;
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
  Impl& m = *impl_;
  if (!m.eventsInit) return;
  int pw = 0, ph = 0, ww = 0, wh = 0;
  m.OutputSize(pw, ph);
  if (m.window)
    SDL_GetWindowSize(m.window, &ww, &wh);
  else
    ww = pw, wh = ph;
  CanvasView view = CanvasView::Fit(pw, ph);
  // Mouse positions are in window points; the drawable may have more pixels (high DPI).
  auto fromWindow = [&](float x, float y) {
    float sx = ww > 0 ? static_cast<float>(pw) / ww : 1, sy = wh > 0 ? static_cast<float>(ph) / wh : 1;
    return view.ToCanvas(x * sx, y * sy);
  };
  auto pointer = [&](InputEvent::Type type, Vec2 p, int id) {
    InputEvent e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    e.pointerId = id;
    out.push_back(std::move(e));
  };
  auto lifecycle = [&](bool toBackground) {
    if (m.background == toBackground) return;  // focus and minimise both arrive; report once
    m.background = toBackground;
    InputEvent e;
    e.type = toBackground ? InputEvent::Type::Background : InputEvent::Type::Foreground;
    out.push_back(std::move(e));
  };
  bool quit = false;
  auto requestQuit = [&] {
    if (quit) return;
    quit = true;
    InputEvent e;
    e.type = InputEvent::Type::Quit;
    out.push_back(std::move(e));
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: requestQuit(); break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND: lifecycle(true); break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND: lifecycle(false); break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          // Only a window out of sight is in the background; one without focus plays on.
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: lifecycle(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: lifecycle(false); break;
          case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them would double every tap.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        pointer(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                fromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)), 0);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(InputEvent::Type::PointerMove,
                fromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)), 0);
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        float dy = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) break;
        InputEvent e;
        e.type = InputEvent::Type::Wheel;
        e.y = dy;
        out.push_back(std::move(e));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Finger positions are normalised to the window.
        Vec2 p = view.ToCanvas(ev.tfinger.x * pw, ev.tfinger.y * ph);
        auto it = m.fingers.find(ev.tfinger.fingerId);
        int id;
        if (it != m.fingers.end()) {
          id = it->second;
        } else {
          if (ev.type != SDL_FINGERDOWN) break;  // a finger we never saw go down
          id = 1;  // the lowest free id
          auto used = [&](int k) {
            return std::any_of(m.fingers.begin(), m.fingers.end(), [&](auto& f) { return f.second == k; });
          };
          while (used(id)) ++id;
          m.fingers[ev.tfinger.fingerId] = id;
        }
        InputEvent::Type t = ev.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                             : ev.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                                       : InputEvent::Type::PointerMove;
        if (ev.type == SDL_FINGERUP) m.fingers.erase(ev.tfinger.fingerId);
        pointer(t, p, id);
        break;
      }
      case SDL_KEYDOWN: {
        if (ev.key.repeat) break;
        std::string name = KeyName(ev.key.keysym.sym);
        if (name.empty()) break;
        if (name == "Return" && (ev.key.keysym.mod & KMOD_ALT)) name = "AltReturn";
        m.keysDown[ev.key.keysym.sym] = name;
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = std::move(name);
        out.push_back(std::move(e));
        break;
      }
      case SDL_KEYUP: {
        auto it = m.keysDown.find(ev.key.keysym.sym);
        if (it == m.keysDown.end()) break;  // went down before we looked, or unnamed
        InputEvent e;
        e.type = InputEvent::Type::KeyUp;
        e.key = it->second;
        m.keysDown.erase(it);
        out.push_back(std::move(e));
        break;
      }
      default: break;
    }
  }
}

void SdlBackend::Render(const DrawList& list) {
  Impl& m = *impl_;
  if (!m.renderer) return;
  int pw, ph;
  m.OutputSize(pw, ph);
  m.DrawFrame(list, pw, ph);
  m.lastDrawCalls = m.drawCalls;
  if (m.textReady) m.text->EndFrame();
  SDL_RenderPresent(m.renderer);
  m.sprites->EndFrame();
  m.last.clearColor = list.clearColor;
  m.last.items = list.items;  // reuses the storage of the previous copy
  m.last.worldBegin = list.worldBegin;
  m.last.worldEnd = list.worldEnd;
  m.haveLast = true;
}

bool SdlBackend::SaveScreenshot(const std::string& path, int factor) {
  Impl& m = *impl_;
  if (!m.renderer || !m.haveLast) {
    Log::Error("screenshot: nothing rendered yet");
    return false;
  }
  if (factor < 1 || factor > 8) {
    Log::Error("screenshot: factor " + std::to_string(factor) + " is not 1..8");
    return false;
  }
  int pw, ph;
  m.OutputSize(pw, ph);
  int w = pw * factor, h = ph * factor;
  // Draw the frame again into a texture of the wanted size: sprites and text are rasterised
  // at that size, not enlarged pixels, and the window's back buffer is not needed.
  SDL_Texture* target = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    Log::Error(std::string("screenshot: cannot make a ") + std::to_string(w) + "x" + std::to_string(h) +
               " target: " + SDL_GetError());
    return false;
  }
  bool ok = false;
  SDL_Surface* shot = nullptr;
  if (SDL_SetRenderTarget(m.renderer, target) == 0) {
    m.DrawFrame(m.last, w, h);
    shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (shot && SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0) {
      ok = true;
    } else {
      Log::Error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    }
    SDL_SetRenderTarget(m.renderer, nullptr);
  } else {
    Log::Error(std::string("screenshot: cannot draw into a texture: ") + SDL_GetError());
  }
  SDL_DestroyTexture(target);  // the caches age their larger entries out over the next frames
  if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
    Log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
    ok = false;
  }
  if (shot) SDL_FreeSurface(shot);
  if (ok) Log::Debug("screenshot: wrote " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return ok;
}

double SdlBackend::NowSeconds() { return impl_->Now(); }

void SdlBackend::WaitEvents(double seconds) {
  // Peeks only: the event stays queued for the next PollEvents.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
}

void SdlBackend::WaitFrame() {
  Impl& m = *impl_;
  double now = m.Now();
  if (m.lastWait >= 0) {
    double interval = now - m.lastWait;
    if (m.vsync && m.window) {
      // Some drivers promise vsync and do not wait. Frames far faster than any display for
      // a while mean nothing waited: pace ourselves from then on.
      m.fastFrames = interval < kNoVsyncInterval ? m.fastFrames + 1 : 0;
      if (m.fastFrames >= 30) {
        m.vsync = false;
        Log::Debug("sdl: vsync does not wait here; pacing frames to 60 Hz");
      }
    } else if (interval < kFallbackFrameSeconds) {
      SDL_Delay(static_cast<Uint32>((kFallbackFrameSeconds - interval) * 1000.0));
      now = m.Now();
    }
  }
  m.lastWait = now;
}

AudioDevice& SdlBackend::Audio() { return impl_->audio; }

bool SdlBackend::OpenURL(const std::string& url) {
  if (!AllowedUrl(url)) {
    Log::Error("open url: refused \"" + url + "\" (only http://, https:// and market:// links)");
    return false;
  }
  Log::Debug("open url: " + url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error("open url: failed: " + std::string(SDL_GetError()));
    return false;
  }
  return true;
}

void SdlBackend::SetFullscreen(bool on) {
  Impl& m = *impl_;
  if (!m.window) {
    m.offscreenFullscreen = on;  // nothing to resize; remember it for IsFullscreen
    return;
  }
  if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Error(std::string("sdl: cannot change fullscreen: ") + SDL_GetError());
}

Rect SdlBackend::CanvasArea() {
  int pw = 0, ph = 0;
  impl_->OutputSize(pw, ph);
  return CanvasView::Fit(pw, ph).Area();
}

bool SdlBackend::IsFullscreen() const {
  const Impl& m = *impl_;
  if (!m.window) return m.offscreenFullscreen;
  return (SDL_GetWindowFlags(m.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

SDL_Surface* SdlBackend::Surface() const { return impl_->surface; }

TextRenderer* SdlBackend::Text() const { return impl_->textReady ? impl_->text.get() : nullptr; }

int SdlBackend::LastFrameDrawCalls() const { return impl_->lastDrawCalls; }

}  // namespace engine

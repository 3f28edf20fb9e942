#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/backend/sdl/CanvasView.h"
#include "platform/backend/sdl/SdlAudio.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform/backend/sdl/SpriteBatch.h"
#include "platform/backend/sdl/SpriteCache.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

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

// The video subsystem reference DisplayAvailable(keepOpen) left for the window to adopt.
bool heldVideo = false;

}  // namespace

// The backend ties together the window (SdlWindow), the drawing of a frame (SpriteBatch over
// the sprite cache and the text renderer), input (SdlInput) and sound (SdlAudio).
struct SdlBackend::Impl {
  BackendConfig config;
  bool open = false;
  bool eventsInit = false;
  SdlWindow out;
  std::unique_ptr<SpriteCache> sprites;
  std::unique_ptr<TextRenderer> text;
  std::unique_ptr<SpriteBatch> batch;
  SdlInput input;
  SdlAudio audio;
  int lastDrawCalls = 0;
  int lastLateSprites = 0;
  DrawList last;  // kept for screenshots at a larger size
  bool haveLast = false;
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}

SdlBackend::~SdlBackend() { Close(); }

bool SdlBackend::DisplayAvailable(std::string* why, bool keepOpen) {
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
  if (heldVideo) {
    if (why) why->clear();
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no(std::string("no video: ") + SDL_GetError());
  const char* current = SDL_GetCurrentVideoDriver();
  std::string name = current ? current : "";
  bool real = !name.empty() && name != "dummy" && name != "offscreen" && SDL_GetNumVideoDisplays() > 0;
  if (real && keepOpen)
    heldVideo = true;
  else
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!real) return no("video driver " + (name.empty() ? std::string("(none)") : name) + " has no display");
  if (why) why->clear();
  return true;
}

void SdlBackend::ReleaseDisplay() {
  if (heldVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  heldVideo = false;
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
  const bool opened = m.out.Open(config);
  // The window holds its own reference to the video subsystem now (or failed): the one kept
  // from DisplayAvailable is dropped, so that Close really disconnects.
  if (!config.offscreen) ReleaseDisplay();
  if (!opened) {
    Close();
    return false;
  }
  SDL_SetRenderDrawBlendMode(m.out.renderer, SDL_BLENDMODE_BLEND);
  IMG_Init(IMG_INIT_PNG);

  // Sprites texel on pixel: plain copies in the software renderer, and in a software GL
  // (as here under Xvfb) a far cheaper path than scaled sampling.
  m.sprites = std::make_unique<SpriteCache>(m.out.renderer, config.assetDir + "/sprites", true);
  // The fonts are looked up while the game starts; the first text drawn waits for them (a
  // machine without any says so then, and draws no text).
  m.text = std::make_unique<TextRenderer>(m.out.renderer);
  m.text->InitInBackground();
  m.batch = std::make_unique<SpriteBatch>(m.out.renderer, *m.sprites, m.text.get(), config.offscreen);
  m.audio.Open(config.soundDir);

  m.input.Reset();
  m.haveLast = false;
  m.open = true;
  return true;
}

void SdlBackend::Close() {
  Impl& m = *impl_;
  m.audio.Close();
  m.batch.reset();
  m.text.reset();  // textures belong to the renderer: free them first
  m.sprites.reset();
  m.out.Close();
  if (m.eventsInit) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  m.eventsInit = false;
  m.input.Reset();
  m.haveLast = false;
  m.open = false;
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
  Impl& m = *impl_;
  if (!m.eventsInit) return;
  int pw = 0, ph = 0, ww = 0, wh = 0;
  m.out.OutputSize(pw, ph);
  m.out.WindowSize(ww, wh);
  m.input.Poll(pw, ph, ww, wh, out);
}

void SdlBackend::Render(const DrawList& list) {
  Impl& m = *impl_;
  if (!m.out.renderer) return;
  int pw, ph;
  m.out.OutputSize(pw, ph);
  m.batch->Draw(list, pw, ph, false, m.out.SoftwareTarget());
  m.lastDrawCalls = m.batch->drawCalls();
  m.lastLateSprites = m.batch->lateSprites();
  m.text->EndFrame();
  SDL_RenderPresent(m.out.renderer);
  m.sprites->EndFrame();
  m.last.clearColor = list.clearColor;
  m.last.items = list.items;  // reuses the storage of the previous copy
  m.last.worldBegin = list.worldBegin;
  m.last.worldEnd = list.worldEnd;
  m.haveLast = true;
}

// The last frame drawn again at `factor` times the window's size (nullptr, logged, when it
// cannot be).
SDL_Surface* SdlBackend::Shot(int factor) {
  Impl& m = *impl_;
  if (!m.out.renderer || !m.haveLast) {
    Log::Error("screenshot: nothing rendered yet");
    return nullptr;
  }
  if (factor < 1 || factor > 8) {
    Log::Error("screenshot: factor " + std::to_string(factor) + " is not 1..8");
    return nullptr;
  }
  int pw, ph;
  m.out.OutputSize(pw, ph);
  int w = pw * factor, h = ph * factor;
  // Draw the frame again into a texture of the wanted size: sprites and text are rasterised
  // at that size, not enlarged pixels, and the window's back buffer is not needed.
  SDL_Texture* target = SDL_CreateTexture(m.out.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    Log::Error(std::string("screenshot: cannot make a ") + std::to_string(w) + "x" + std::to_string(h) +
               " target: " + SDL_GetError());
    return nullptr;
  }
  bool ok = false;
  SDL_Surface* shot = nullptr;
  if (SDL_SetRenderTarget(m.out.renderer, target) == 0) {
    m.sprites->SetExact(true);  // every sprite at its real size, not a stand-in
    m.batch->Draw(m.last, w, h, true);
    m.sprites->SetExact(false);
    shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (shot && SDL_RenderReadPixels(m.out.renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0) {
      ok = true;
    } else {
      Log::Error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    }
    SDL_SetRenderTarget(m.out.renderer, nullptr);
  } else {
    Log::Error(std::string("screenshot: cannot draw into a texture: ") + SDL_GetError());
  }
  SDL_DestroyTexture(target);  // the caches age their larger entries out over the next frames
  if (!ok && shot) {
    SDL_FreeSurface(shot);
    shot = nullptr;
  }
  return shot;
}

bool SdlBackend::SaveScreenshot(const std::string& path, int factor) {
  SDL_Surface* shot = Shot(factor);
  if (!shot) return false;
  bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) Log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
  if (ok) Log::Debug("screenshot: wrote " + path + " (" + std::to_string(shot->w) + "x" + std::to_string(shot->h) + ")");
  SDL_FreeSurface(shot);
  return ok;
}

Backend::NewFile SdlBackend::SaveNewScreenshot(const std::string& path, int factor) {
  // O_EXCL: an existing name fails, a symbolic link under it included (never followed).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return NewFile::Taken;
    Log::Error("screenshot: cannot create " + path + ": " + std::strerror(errno));
    return NewFile::Failed;
  }
  bool ok = false;
  if (SDL_Surface* shot = Shot(factor)) {
    FILE* f = ::fdopen(fd, "wb");
    SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;  // closes the file with it
    if (rw) {
      ok = IMG_SavePNG_RW(shot, rw, 1) == 0;
      if (!ok) Log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
    } else {
      Log::Error("screenshot: cannot write " + path);
      if (f) std::fclose(f);
      else ::close(fd);
    }
    if (ok) Log::Debug("screenshot: wrote " + path + " (" + std::to_string(shot->w) + "x" + std::to_string(shot->h) + ")");
    SDL_FreeSurface(shot);
  } else {
    ::close(fd);
  }
  if (!ok) ::unlink(path.c_str());  // the file made above: no empty picture stays behind
  return ok ? NewFile::Written : NewFile::Failed;
}

double SdlBackend::NowSeconds() const { return impl_->out.Now(); }

bool SdlBackend::PresentWaitsForDisplay() const { return impl_->out.vsync(); }

Rect SdlBackend::CanvasArea() {
  int pw = 0, ph = 0;
  impl_->out.OutputSize(pw, ph);
  return CanvasView::Fit(pw, ph).Area();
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

void SdlBackend::SetFullscreen(bool on) { impl_->out.SetFullscreen(on); }

bool SdlBackend::IsFullscreen() const { return impl_->out.IsFullscreen(); }

SDL_Surface* SdlBackend::Surface() const { return impl_->out.surface; }

TextRenderer* SdlBackend::Text() const { return impl_->text && impl_->text->Ready() ? impl_->text.get() : nullptr; }

int SdlBackend::LastFrameDrawCalls() const { return impl_->lastDrawCalls; }
int SdlBackend::LastFrameLateSprites() const { return impl_->lastLateSprites; }

}  // namespace engine

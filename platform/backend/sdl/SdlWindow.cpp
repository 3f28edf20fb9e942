#include "platform/backend/sdl/SdlWindow.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"

namespace engine {

namespace {

// A GPU shows up as a DRM render node. Without one (a virtual X server, a container) GL is
// emulated on the CPU.
bool HasGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
  for (int i = 128; i < 136; ++i)
    if (std::ifstream("/dev/dri/renderD" + std::to_string(i)).good()) return true;
  return false;
#else
  return true;
#endif
}
}  // namespace

SdlWindow::SdlWindow() : perfFreq_(SDL_GetPerformanceFrequency()), perfStart_(SDL_GetPerformanceCounter()) {}

double SdlWindow::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - perfStart_) / static_cast<double>(perfFreq_);
}

bool SdlWindow::Open(const BackendConfig& config) {
  if (config.offscreen) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, config.windowWidth, config.windowHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
      Log::Error(std::string("sdl: cannot create the offscreen renderer: ") + SDL_GetError());
      return false;
    }
    rendererName_ = "software";
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("sdl: cannot start video: ") + SDL_GetError());
    return false;
  }
  videoInit_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.windowWidth,
                            config.windowHeight, flags);
  if (!window) {
    Log::Error(std::string("sdl: cannot create the window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window, 90, 160);
  return CreateRenderer(config);
}

// The renderer asked for (--renderer, or SDL_RENDER_DRIVER), else the fastest there is:
// opengles2, opengl, then software. Vsync only where a GPU presents (the software
// renderer's vsync is a sleep); without it the loop that drives the frames paces them.
bool SdlWindow::CreateRenderer(const BackendConfig& cfg) {
  std::vector<std::string> names;
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    names.push_back(SDL_GetRenderDriverInfo(i, &info) == 0 && info.name ? info.name : "");
  }
  std::string all;
  for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
  std::string wanted = cfg.renderer;
  if (wanted.empty())
    if (const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER); hint && *hint) wanted = hint;
  std::vector<std::string> order;
  std::string why = " (asked for; there are " + all + ")";
  if (!wanted.empty()) {
    if (std::find(names.begin(), names.end(), wanted) == names.end()) {
      Log::Error("sdl: no renderer named " + wanted + " (there are: " + all + ")");
      return false;
    }
    order = {wanted};
  } else if (!HasGpu()) {
    // GL here would be a software rasteriser: SDL's own software renderer, presenting
    // straight to the window, is faster, starts sooner and needs no GL driver in memory.
    order = {"software"};
    why = " (no GPU render node: GL would rasterise in software)";
  } else {
    order = {"opengles2", "opengl", "software"};
    why = " (the first that opened of opengles2, opengl, software)";
  }
  for (const std::string& name : order) {
    int index = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    if (index >= static_cast<int>(names.size())) continue;
    bool software = name == "software";
    // The software renderer draws into the window's surface; shown through GL that costs a
    // texture upload per frame (and the GL driver's memory), so it goes straight to X.
    if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (cfg.vsync && !software) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer = SDL_CreateRenderer(window, index, flags);
    if (!renderer) {
      Log::Debug("sdl: renderer " + name + " failed: " + SDL_GetError());
      continue;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !software;
    rendererName_ = info.name ? info.name : name;
    Log::Debug("sdl: renderer " + rendererName_ + why +
               (vsync_ ? "; vsync asked of the display" : "; frames paced to 60 Hz by the game"));
    return true;
  }
  Log::Error(std::string("sdl: cannot create a renderer: ") + SDL_GetError());
  return false;
}

SDL_Surface* SdlWindow::SoftwareTarget() const {
  if (!renderer || rendererName_ != "software") return nullptr;
  return surface ? surface : SDL_GetWindowSurface(window);
}

void SdlWindow::Close() {
  if (renderer) SDL_DestroyRenderer(renderer);
  renderer = nullptr;
  if (surface) SDL_FreeSurface(surface);
  surface = nullptr;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

void SdlWindow::OutputSize(int& w, int& h) const {
  w = h = 0;
  if (surface) {
    w = surface->w;
    h = surface->h;
  } else if (renderer) {
    SDL_GetRendererOutputSize(renderer, &w, &h);
  }
}

void SdlWindow::WindowSize(int& w, int& h) const {
  if (window)
    SDL_GetWindowSize(window, &w, &h);
  else
    OutputSize(w, h);
}

void SdlWindow::SetFullscreen(bool on) {
  if (!window) {
    offscreenFullscreen_ = on;  // nothing to resize; remember it for IsFullscreen
    return;
  }
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Error(std::string("sdl: cannot change fullscreen: ") + SDL_GetError());
}

bool SdlWindow::IsFullscreen() const {
  if (!window) return offscreenFullscreen_;
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace engine

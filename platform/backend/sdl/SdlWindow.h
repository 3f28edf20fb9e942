#pragma once
#include <SDL.h>

#include <string>

#include "platform/engine/Backend.h"

namespace engine {

// Where frames go: a window with its renderer (the one asked for, else the fastest there
// is), or an offscreen software surface for render tests; the clock.
class SdlWindow {
 public:
  SdlWindow();
  // Video (for a window), the window or surface and the renderer. False (logged) on failure;
  // Close() then frees what was made.
  bool Open(const BackendConfig& config);
  void Close();

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // the offscreen target

  // Drawable size in pixels, window size in points (the same offscreen).
  void OutputSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;
  double Now() const;
  // Whether presenting a frame waits for the display's refresh (vsync asked for and granted,
  // with a GPU); otherwise the loop driving the frames paces them.
  bool vsync() const { return vsync_; }
  void SetFullscreen(bool on);
  bool IsFullscreen() const;
  const std::string& rendererName() const { return rendererName_; }
  // The surface in memory that the software renderer draws into (the window's or the
  // offscreen one); nullptr with any other renderer.
  SDL_Surface* SoftwareTarget() const;

 private:
  bool CreateRenderer(const BackendConfig& cfg);

  bool videoInit_ = false;
  bool offscreenFullscreen_ = false;
  std::string rendererName_;
  Uint64 perfFreq_, perfStart_;
  bool vsync_ = false;
};

}  // namespace engine

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/render/DrawList.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class TextRenderer;
class SpriteCache;
class SdlAudio;

// The player's backend: an SDL2 window (portrait, resizable, high-DPI, vsync), the reference
// canvas letterboxed into it, SVG sprites rasterised at their drawn size, text through
// TextRenderer, sound through SDL2_mixer, mouse/touch/keyboard input, screenshots.
class SdlBackend : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;

  // True when SDL can open a video display (a window can be shown). With keepOpen the
  // display connection stays up for the next Open (connecting to X costs tens of ms, and
  // would otherwise be paid twice at start); ReleaseDisplay drops it unused.
  static bool DisplayAvailable(std::string* why = nullptr, bool keepOpen = false);
  static void ReleaseDisplay();

  const char* Name() const override { return "sdl"; }
  bool Open(const BackendConfig& config) override;
  void Close() override;
  void PollEvents(std::vector<InputEvent>& out) override;
  void Render(const DrawList& list) override;
  bool SaveScreenshot(const std::string& path, int factor) override;
  NewFile SaveNewScreenshot(const std::string& path, int factor) override;
  Rect CanvasArea() override;
  AudioDevice& Audio() override;
  bool OpenURL(const std::string& url) override;
  void SetFullscreen(bool on) override;
  bool IsFullscreen() const override;

  // Seconds since the backend was made, on a steady clock: the desktop loop's `now`.
  double NowSeconds() const;
  // Whether presenting a frame waits for the display (vsync that is granted); otherwise the
  // loop paces frames itself.
  bool PresentWaitsForDisplay() const;

  // Render tests: the offscreen surface (config.offscreen), RGBA pixels of the last frame.
  SDL_Surface* Surface() const;
  TextRenderer* Text() const;
  // Draw calls issued for the last frame (batching check).
  int LastFrameDrawCalls() const;
  // Sprite draws of the last frame not ready (a stand-in size, or left out while rasterised).
  int LastFrameLateSprites() const;

 private:
  SDL_Surface* Shot(int factor);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

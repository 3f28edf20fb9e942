#pragma once
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/core/Math.h"

namespace engine {

struct DrawList;  // platform/render/DrawList.h: what Render draws

// Every backend plays voices 0 .. kVoiceCount-1. The engine keeps the first kOneShotVoices for
// short sounds that need no player (clicks) and lends the rest to sound players.
constexpr int kVoiceCount = 256;
constexpr int kOneShotVoices = 8;

// Sound output. Voices are numbered by the caller; a voice plays one clip at a time.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Play(int voice, const std::string& clip, float volume, bool loop) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) const = 0;  // playing and not paused
};

struct BackendConfig {
  int windowWidth = 540;
  int windowHeight = 960;
  bool fullscreen = false;
  std::string title;  // the window's title (the game's, from the app)
  std::string assetDir;  // folder holding sprites/, strings/
  std::string soundDir;  // folder holding the synthesised sounds (*.wav)
  // Draw into an offscreen software surface of windowWidth x windowHeight instead of a
  // window (render tests); no display needed.
  bool offscreen = false;
  // Wait for the display's refresh where the renderer truly can; otherwise (and always with
  // the software renderer) the backend paces frames to 60 Hz itself.
  bool vsync = true;
  // Renderer by name ("opengles2", "opengl", "software", ...); empty: the fastest available.
  std::string renderer;
};

// Everything a backend provides to the engine. The SDL backend draws, plays and reads real
// input; the headless backend does none of that but answers every call, so that tests,
// scripts and simulations run the same engine. An unsupported call logs a warning once and
// returns a neutral value. No call waits: time and the pace of frames belong to whoever
// drives Engine::Frame (the desktop loop in app/, the browser, a headless runner).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // Opens the window (or nothing). Returns false with the reason logged.
  virtual bool Open(const BackendConfig& config) = 0;
  virtual void Close() = 0;
  // Input and lifecycle events since the last call.
  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // Draws one frame.
  virtual void Render(const DrawList& list) = 0;
  // Whether frames are worth drawing for it: false for an output nobody sees (a headless run
  // that keeps no frames), which Engine::Frame then lays out but does not draw.
  virtual bool ShowsFrames() const { return true; }
  // Writes the last rendered frame at `factor` times the window resolution to a PNG file.
  virtual bool SaveScreenshot(const std::string& path, int factor) = 0;
  enum class NewFile { Written, Taken, Failed };
  // As SaveScreenshot, into a file that does not exist yet: it is created exclusively, so an
  // earlier picture, or a link planted under that name, is never written through. Taken: the
  // name is in use, nothing was written.
  virtual NewFile SaveNewScreenshot(const std::string& path, int factor) = 0;
  virtual AudioDevice& Audio() = 0;
  virtual bool OpenURL(const std::string& url) = 0;
  virtual void SetFullscreen(bool on) = 0;
  // The part of the canvas plane the output shows, in canvas units: the canvas itself, or
  // more than it where the window's shape differs (the scene extends into it). Without a
  // window, the canvas.
  virtual Rect CanvasArea() { return {0, 0, kCanvasWidth, kCanvasHeight}; }
  virtual bool IsFullscreen() const = 0;
};

}  // namespace engine

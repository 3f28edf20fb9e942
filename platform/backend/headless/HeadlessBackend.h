#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/render/DrawList.h"

namespace engine {

// Sound device that plays nothing but keeps the state a listener would hear, so tests can ask
// what is playing.
class HeadlessAudio : public AudioDevice {
 public:
  struct Voice {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    int plays = 0;
  };
  void Play(int voice, const std::string& clip, float volume, bool loop) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;
  const std::map<int, Voice>& voices() const { return voices_; }

 private:
  std::map<int, Voice> voices_;
};

// No window, no pixels, no sound: input that tests inject, and the last draw list kept for
// them to read. Kept as complete as the SDL backend so that the same game runs on both.
class HeadlessBackend : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  bool Open(const BackendConfig& config) override;
  void Close() override {}
  void PollEvents(std::vector<InputEvent>& out) override;
  void Render(const DrawList& list) override;
  bool SaveScreenshot(const std::string& path, int factor) override;
  // Writes nothing either, but a name already in use (a file or a link) reads as taken.
  NewFile SaveNewScreenshot(const std::string& path, int factor) override;
  AudioDevice& Audio() override { return audio_; }
  bool OpenURL(const std::string& url) override;
  void SetFullscreen(bool on) override { fullscreen_ = on; }
  bool IsFullscreen() const override { return fullscreen_; }

  // Nobody sees a headless frame: unless keepFrames is set, frames are laid out, not drawn
  // (building a draw list costs more than the main stage's step).
  bool ShowsFrames() const override { return keepFrames; }

  Rect CanvasArea() override { return outputArea; }

  // Test hooks.
  bool keepFrames = false;  // Engine::Frame draws into lastFrame()
  // What a window of another shape would show of the canvas plane (Backend::CanvasArea).
  Rect outputArea{0, 0, kCanvasWidth, kCanvasHeight};
  void Inject(const InputEvent& e) { injected_.push_back(e); }
  const DrawList& lastFrame() const { return last_; }
  int framesRendered() const { return frames_; }
  const std::vector<std::string>& openedUrls() const { return urls_; }
  // Screenshots asked for (none is written: there are no pixels), with their factor.
  const std::vector<std::pair<std::string, int>>& screenshotRequests() const { return shots_; }
  HeadlessAudio& audio() { return audio_; }

 private:
  HeadlessAudio audio_;
  std::vector<InputEvent> injected_;
  DrawList last_;
  int frames_ = 0;
  bool fullscreen_ = false;
  bool warnedScreenshot_ = false;
  std::vector<std::string> urls_;
  std::vector<std::pair<std::string, int>> shots_;
};

}  // namespace engine

#include "platform/backend/headless/HeadlessBackend.h"

#include <filesystem>

#include "platform/core/Log.h"

namespace engine {

void HeadlessAudio::Play(int voice, const std::string& clip, float volume, bool loop) {
  Voice& v = voices_[voice];
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  v.playing = true;
  v.paused = false;
  ++v.plays;
}
void HeadlessAudio::Pause(int voice) {
  if (auto it = voices_.find(voice); it != voices_.end() && it->second.playing) it->second.paused = true;
}
void HeadlessAudio::Resume(int voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}
void HeadlessAudio::Stop(int voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.playing = it->second.paused = false;
}
void HeadlessAudio::SetVolume(int voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}
bool HeadlessAudio::IsPlaying(int voice) const {
  auto it = voices_.find(voice);
  // One-shots would end by themselves; without a clock for sound we report only loops.
  return it != voices_.end() && it->second.playing && !it->second.paused;
}

bool HeadlessBackend::Open(const BackendConfig&) { return true; }

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), injected_.begin(), injected_.end());
  injected_.clear();
}

void HeadlessBackend::Render(const DrawList& list) {
  last_ = list;
  ++frames_;
}

bool HeadlessBackend::SaveScreenshot(const std::string& path, int factor) {
  shots_.push_back({path, factor});
  if (!warnedScreenshot_) {
    Log::Error("no screenshot in headless mode: " + path + " not written");
    warnedScreenshot_ = true;
  }
  return false;
}

Backend::NewFile HeadlessBackend::SaveNewScreenshot(const std::string& path, int factor) {
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec) {
    shots_.push_back({path, factor});
    return NewFile::Taken;
  }
  return SaveScreenshot(path, factor) ? NewFile::Written : NewFile::Failed;
}

bool HeadlessBackend::OpenURL(const std::string& url) {
  urls_.push_back(url);
  Log::Debug("open url: " + url);
  return true;
}

}  // namespace engine

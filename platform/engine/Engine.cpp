#include "platform/engine/Engine.h"
#include "platform/engine/CurrentEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/NumberText.h"
#include "platform/engine/StateRegistry.h"
#include "platform/core/Utf8.h"
#include "platform/services/LocalServices.h"

namespace engine {

namespace {
Engine* current = nullptr;

// Stand-ins for the facades when no engine runs (a library call outside a game, a test
// without an engine): they answer, they do not crash.
struct Fallbacks {
  FrameClock clock;
  Random random;
  Input input;
  Localization locale;
  Preferences prefs{std::make_unique<MemoryPrefsStorage>()};
  // Without an engine there is no frame to deliver events in: they are dropped.
  LocalRewardedAds ads{[](std::function<void()>) {}};
  LocalGameServices games{[](std::function<void()>) {}, ""};
  LocalAppStore store{"", "", nullptr};
  AppSettings settings;
};
Fallbacks& Fallback() {
  static Fallbacks f;
  return f;
}
}  // namespace

FrameClock& Time() { return current ? current->clock : Fallback().clock; }
Random& Rand() { return current ? current->random : Fallback().random; }
Input& Keys() { return current ? current->input : Fallback().input; }
Localization& Locale() { return current ? current->locale : Fallback().locale; }
Preferences& Prefs() { return current ? current->prefs() : Fallback().prefs; }
RewardedAds& Ads() { return current ? current->ads() : Fallback().ads; }
GameServices& Games() { return current ? current->gameServices() : Fallback().games; }
AppStore& Store() { return current ? current->appStore() : Fallback().store; }

int PlayOneShot(const std::string& clip, float volume) { return current ? current->PlayOneShot(clip, volume) : -1; }
const AppSettings& Settings() { return current ? current->settings() : Fallback().settings; }
void SetSettings(const AppSettings& s) {
  if (current)
    current->SetSettings(s);
  else
    Fallback().settings = s;
}
bool HasScene(const std::string& name) { return current && current->HasScene(name); }
void LoadScene(const std::string& name) {
  if (current)
    current->LoadScene(name);
  else
    Log::Error("no scene named '" + name + "'");
}
bool SaveScreenshot(const std::string& path, int scale) {
  return current && current->backend().SaveScreenshot(path, scale);
}

Backend::NewFile SaveNewScreenshot(const std::string& path, int scale) {
  return current ? current->backend().SaveNewScreenshot(path, scale) : Backend::NewFile::Failed;
}

Scene& CurrentScene() {
  static Scene empty("");
  return current ? current->scene() : empty;
}

std::string ProgramDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> AssetDirCandidates() {
  if (const char* e = std::getenv("EGGRACE_ASSETS"); e && *e) return {e};
  std::vector<std::string> out;
  if (const std::string dir = ProgramDir(); !dir.empty()) {
    out.push_back((std::filesystem::path(dir).parent_path() / "share" / "eggrace").string());
    out.push_back(dir + "/assets");
  }
#ifdef EGGRACE_ASSET_DIR
  out.push_back(EGGRACE_ASSET_DIR);  // a build whose files sit in fixed places (the browser's)
#endif
  return out;
}

std::string AssetDir() {
  const std::vector<std::string> candidates = AssetDirCandidates();
  std::error_code ec;
  // A folder counts when it holds the scenes (a stray share/eggrace of something else does not).
  for (const std::string& c : candidates)
    if (std::filesystem::is_directory(c + "/scenes", ec)) return c;
  return candidates.empty() ? std::string("assets") : candidates.front();
}

const char* SoundExtension() {
#ifdef EGGRACE_SOUND_EXT
  return EGGRACE_SOUND_EXT;
#else
  return ".wav";
#endif
}

std::string SoundDir() {
  if (const char* e = std::getenv("EGGRACE_SOUNDS"); e && *e) return e;
  const std::string beside = AssetDir() + "/sounds";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef EGGRACE_SOUND_DIR
  return EGGRACE_SOUND_DIR;  // a build whose files sit in fixed places (the browser's)
#else
  const std::string dir = ProgramDir();
  return dir.empty() ? beside : dir + "/sounds";
#endif
}

Engine::Engine(Backend& backend, std::unique_ptr<Preferences> prefs, uint64_t seed)
    : random(seed), backend_(backend), prefs_(std::move(prefs)), scene_(std::make_unique<Scene>("")) {
  auto post = [this](std::function<void()> fn) { Post(std::move(fn)); };
  ads_ = std::make_unique<LocalRewardedAds>(post);
  gameServices_ = std::make_unique<LocalGameServices>(post, "");
  appStore_ = std::make_unique<LocalAppStore>("", "", [this](const std::string& url) { return backend_.OpenURL(url); });
  for (int v = kVoiceCount - 1; v >= kOneShotVoices; --v) freeVoices_.push_back(v);
  previous_ = current;
  current = this;
  Log::SetSink(&log);
  NumberFormat::Current() = NumberFormat{};  // no locale is selected yet
  scene_->Start();
}

Engine::~Engine() {
  scene_->Unload();
  scene_.reset();
  current = previous_;
  Log::SetSink(previous_ ? &previous_->log : nullptr);
}

Engine* CurrentEngine() { return current; }

void Engine::SetIdentity(GameIdentity identity) {
  identity_ = std::move(identity);
  appStore_ = std::make_unique<LocalAppStore>(identity_.appId, identity_.webPage,
                                             [this](const std::string& url) { return backend_.OpenURL(url); });
}

std::string DefaultPrefsPath() { return DefaultPrefsPath(current ? current->identity().dataFolder : ""); }

void Engine::SetAchievementsFile(const std::string& path) {
  gameServices_ = std::make_unique<LocalGameServices>([this](std::function<void()> fn) { Post(std::move(fn)); }, path);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("no scene named '" + name + "'");
    return;
  }
  if (scene_ && scene_->inFrame())
    pendingScene_ = name;
  else
    DoLoadScene(name);
}

// `name` is a copy: it may be pendingScene_, which is cleared here.
void Engine::DoLoadScene(std::string name) {
  pendingScene_.clear();
  if (router_) router_->SceneChanged();
  // The old scene's objects go first, torn down while their scene is still the current one
  // (their OnDestroy may look at it); class-level fields stay.
  scene_->Unload();
  scene_ = std::make_unique<Scene>(name);
  builders_[name](*scene_);
  scene_->Start();
}

void Engine::Queue(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Background: AppPause(true); return;
    case InputEvent::Type::Foreground: AppPause(false); return;
    case InputEvent::Type::Quit: quit_ = true; return;
    default: queue_.push_back(e);
  }
}

void Engine::QueueAll(const std::vector<InputEvent>& events) {
  for (auto& e : events) Queue(e);
}

bool Engine::HasRouter() {
  if (router_) return true;
  if (!warnedNoRouter_) Log::Error("pointer input and field taps need an input router (UiInput::Install); ignored");
  warnedNoRouter_ = true;
  return false;
}

bool Engine::TapField() { return HasRouter() && router_->TapField(); }

void Engine::TapCanvas(float cx, float cy) {
  if (HasRouter()) router_->TapCanvas(cx, cy);
}


void Engine::ApplyInput() {
  input.BeginFrame();
  // Service events first: they happened before this frame's input was read.
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& fn : posted)
    if (fn) fn();
  auto events = std::move(queue_);
  queue_.clear();
  for (auto& e : events) {
    if (e.type == InputEvent::Type::KeyDown) input.Press(e.key);
    if (e.type == InputEvent::Type::KeyUp) input.Release(e.key);
    // Keys reach Input without a router; pointers have nowhere to go.
    bool pointer = e.type != InputEvent::Type::KeyDown && e.type != InputEvent::Type::KeyUp;
    if (pointer ? HasRouter() : router_ != nullptr) router_->Route(e);
  }
}

void Engine::Step() {
  ApplyInput();
  if (beforeStep) beforeStep();
  clock.Advance();
  scene_->RunFrame(clock.deltaTime);
  if (afterStep) afterStep();
  noticeText_ = NoticeText();
  if (!pendingScene_.empty()) DoLoadScene(pendingScene_);
}

std::string Engine::NoticeText() {
  switch (prefs_->saveProblem()) {
    case SaveProblem::None: break;
    case SaveProblem::ReadOnly: return locale.GetLocalizedString("SaveFailingReadOnly");
    case SaveProblem::DiskFull: return locale.GetLocalizedString("SaveFailingDiskFull");
    case SaveProblem::InUse: return locale.GetLocalizedString("SaveFailingInUse");
    case SaveProblem::Other: return locale.GetLocalizedString("SaveFailingOther");
  }
  if (!noticeKey.empty()) return locale.GetLocalizedString(noticeKey);
  const std::optional<RestoredBackup> restored = prefs_->storage().restored();
  if (restored && clock.frameCount < kRestoredNoticeFrames) {
    std::string text = locale.GetLocalizedString("SaveRestored");
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, LocalTimeText(restored->savedAt));
    return text;
  }
  return {};
}

int Engine::Frame(double now) {
  polled_.clear();
  backend_.PollEvents(polled_);
  QueueAll(polled_);
  if (quit_ || signalQuit || background_) {
    // A phone suspends a backgrounded game; so do we: no steps, no drawing, no time passes.
    frameClockSet_ = false;
    return 0;
  }
  constexpr double kStepSeconds = 1.0 / 60.0;
  if (!frameClockSet_) {
    frameBase_ = now - kStepSeconds;
    stepsSinceBase_ = 0;
    frameClockSet_ = true;
  }
  // Whole steps since the base, with a thousandth of a step to spare so that frames exactly
  // one step apart (or a display a hair early) are not rounded down to none.
  const double elapsed = (now - frameBase_) / kStepSeconds;
  int64_t due = static_cast<int64_t>(std::floor(elapsed + 1e-3)) - stepsSinceBase_;
  bool restart = false;
  if (elapsed < 0 || due < 0) {
    due = 0;  // the clock went back: steps are counted from here on
    restart = true;
  } else if (due > kMaxStepsPerFrame) {
    due = kMaxStepsPerFrame;  // far behind: drop time rather than spiral
    restart = true;
  }
  int steps = 0;
  for (; steps < due && !quit_; ++steps) Step();
  stepsSinceBase_ += steps;
  if (restart) {
    frameBase_ = now;
    stepsSinceBase_ = 0;
  }
  if (presenter_ && !quit_) {
    // Every backend gets a laid-out scene; drawing only reads it.
    presenter_->LayOut();
    if (backend_.ShowsFrames()) presenter_->Present();
  }
  return steps;
}

int Engine::AllocateVoice() {
  if (freeVoices_.empty()) {
    if (!warnedVoices_) Log::Error("audio: all " + std::to_string(kVoiceCount - kOneShotVoices) + " voices in use");
    warnedVoices_ = true;
    return -1;
  }
  int v = freeVoices_.back();
  freeVoices_.pop_back();
  return v;
}

void Engine::ReleaseVoice(int voice) {
  if (voice < kOneShotVoices || voice >= kVoiceCount) return;
  if (std::find(freeVoices_.begin(), freeVoices_.end(), voice) != freeVoices_.end()) return;
  // Keep the lowest number on top so that a busy scene reuses the same few voices.
  freeVoices_.insert(std::upper_bound(freeVoices_.begin(), freeVoices_.end(), voice, std::greater<int>()), voice);
  warnedVoices_ = false;
}

void Engine::PlayVoice(int voice, const std::string& clip, float volume, bool loop, bool music) {
  if (voice < 0 || voice >= kVoiceCount) return;
  voiceMix_[static_cast<size_t>(voice)] = {volume, music};
  backend_.Audio().Play(voice, clip, volume * Gain(music), loop);
}

void Engine::SetVoiceVolume(int voice, float volume) {
  if (voice < 0 || voice >= kVoiceCount) return;
  VoiceMix& m = voiceMix_[static_cast<size_t>(voice)];
  m.volume = volume;
  backend_.Audio().SetVolume(voice, volume * Gain(m.music));
}

float Engine::Gain(bool music) const {
  if (settings_.muted) return 0;
  return music ? settings_.musicVolume : settings_.soundVolume;
}

void Engine::SetSettingsFile(const std::string& path) {
  settingsFile_ = path;
  settings_ = LoadSettings(path);
  for (int v = 0; v < kVoiceCount; ++v) SetVoiceVolume(v, voiceMix_[static_cast<size_t>(v)].volume);
}

void Engine::SetSettings(const AppSettings& s) {
  settings_ = s;
  for (int v = 0; v < kVoiceCount; ++v) SetVoiceVolume(v, voiceMix_[static_cast<size_t>(v)].volume);
  if (!settingsFile_.empty()) SaveSettings(settingsFile_, settings_);
}

int Engine::PlayOneShot(const std::string& clip, float volume) {
  int voice = nextOneShot_;
  PlayVoice(voice, clip, volume, false, false);
  nextOneShot_ = (nextOneShot_ + 1) % kOneShotVoices;
  return voice;
}

void Engine::AppPause(bool paused) {
  // Every sound that plays stops where it is while the app is away and goes on when it returns.
  AudioDevice& audio = backend_.Audio();
  if (paused) {
    suspendedVoices_.clear();
    for (int v = 0; v < kVoiceCount; ++v)
      if (audio.IsPlaying(v)) {
        audio.Pause(v);
        suspendedVoices_.push_back(v);
      }
  } else {
    for (int v : suspendedVoices_) audio.Resume(v);
    suspendedVoices_.clear();
  }
  background_ = paused;
  ads_->OnAppPause(paused);
  scene_->BroadcastAppPause(paused);
  if (paused) prefs_->Save();
}

void Engine::AppQuit() {
  scene_->BroadcastAppQuit();
  prefs_->Save();
}




}  // namespace engine

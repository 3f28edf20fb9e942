#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/GameIdentity.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputRouter.h"
#include "platform/engine/Presenter.h"
#include "platform/core/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/locale/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SettingsFile.h"
#include "platform/services/Services.h"

namespace engine {


// Owns the services of one run (clock, random numbers, log, input, preferences, localization,
// the backend) and the loaded scene, and steps the game. Game code reaches it through the
// facades (Time(), Rand(), Prefs(), Locale(), Log::..., Scenes()), which talk to the current
// engine; constructing an Engine makes it current.
class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  Engine(Backend& backend, std::unique_ptr<Preferences> prefs, uint64_t seed = 0x5eed);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The game being run: its store identifier, data folder, title and the keys that tap the
  // field. Until it is set the engine knows none.
  void SetIdentity(GameIdentity identity);
  const GameIdentity& identity() const { return identity_; }

  // Scenes.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  // Loads at once when no frame runs, otherwise at the end of the current frame. The old
  // scene's objects are destroyed; class-level fields survive.
  void LoadScene(const std::string& name);
  Scene& scene() { return *scene_; }
  const Scene& scene() const { return *scene_; }

  // Input arriving between frames; applied at the start of the next step.
  void Queue(const InputEvent& e);
  void QueueAll(const std::vector<InputEvent>& events);
  // Pointer input, the field tap and the back key go through the router (the UI layer's
  // UiInput, installed by the app and the test fixtures).
  void SetInputRouter(std::unique_ptr<InputRouter> router) { router_ = std::move(router); }
  InputRouter* inputRouter() const { return router_.get(); }
  // Taps the race field (presses the scene's primary button, unless a panel covers it).
  bool TapField();
  // A tap in canvas coordinates: the topmost UI button under it, and colliders under it.
  void TapCanvas(float cx, float cy);

  // One fixed step of game time (one frame).
  void Step();
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // One display frame, as the platform drives it (the desktop loop, the browser's animation
  // frame, the headless runner): reads the backend's input and lifecycle events, runs the
  // fixed steps due by `now`, lays the scene out for the backend's output and draws it
  // (where the backend shows frames). Never waits.
  // `now` is seconds on the caller's own steady clock; only differences count. The first
  // frame (and the first after a return from the background) runs one step; later ones run
  // the steps that came due since, at most kMaxStepsPerFrame: a longer gap (a hitch, a
  // debugger stop) is dropped, not caught up. A clock that goes back starts again from there.
  // While the app is in the background, or once quit is asked for, nothing steps or draws
  // and that time does not count. A caller that adds FrameClock::kStep's worth of time per
  // frame (now = k / 60 for frame k) gets exactly one step per frame, on any machine.
  // Returns the number of steps run.
  int Frame(double now);
  static constexpr int kMaxStepsPerFrame = 5;
  void RequestQuit() { quit_ = true; }
  // Set from a signal handler (Ctrl+C, SIGTERM): loops stop between frames and quit cleanly.
  static inline std::atomic<bool> signalQuit{false};
  bool quitRequested() const { return quit_; }
  // Between a Background event (or AppPause(true)) and the Foreground that follows it.
  bool inBackground() const { return background_; }

  // Lifecycle.
  void AppPause(bool paused);
  void AppQuit();  // OnAppQuit to the scene, then saves the preferences

  // Lays out and draws the loaded scene, once per Frame. The UI layer provides it
  // (platform/ui/ScenePass), so the engine knows no drawing types.
  void SetPresenter(std::unique_ptr<Presenter> presenter) { presenter_ = std::move(presenter); }

  FrameClock clock;
  Random random;
  LogSink log;
  Input input;
  Localization locale;
  Preferences& prefs() { return *prefs_; }
  // Platform services; local providers unless replaced (SetAchievementsFile, the app, tests).
  // They are replaced only between frames, through these setters.
  RewardedAds& ads() { return *ads_; }
  GameServices& gameServices() { return *gameServices_; }
  AppStore& appStore() { return *appStore_; }
  void SetAds(std::unique_ptr<RewardedAds> ads) { ads_ = std::move(ads); }
  void SetGameServices(std::unique_ptr<GameServices> services) { gameServices_ = std::move(services); }
  // Keeps achievements in this file (outside the preferences).
  void SetAchievementsFile(const std::string& path);
  // Runs fn on the main thread before the next frame (services deliver events so).
  void Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
  Backend& backend() { return backend_; }
  // Lends a voice from the fixed pool (kOneShotVoices .. kVoiceCount-1); -1 when every voice
  // is lent (logged once). A sound player gives its voice back when it is destroyed.
  int AllocateVoice();
  void ReleaseVoice(int voice);
  size_t VoicesLent() const { return kVoiceCount - kOneShotVoices - freeVoices_.size(); }
  // A short sound that needs no player (button clicks): rotates over the reserved voices.
  // Returns the voice it plays on.
  int PlayOneShot(const std::string& clip, float volume = 1);
  // Plays or sets a voice at `volume` times the player's setting for music or for sounds.
  void PlayVoice(int voice, const std::string& clip, float volume, bool loop, bool music);
  void SetVoiceVolume(int voice, float volume);

  // The player's settings (volumes, mute), kept in their own file outside the preferences.
  // SetSettingsFile loads them; SetSettings applies them to every voice at once and stores
  // them (when a file is set).
  void SetSettingsFile(const std::string& path);
  const std::string& settingsFile() const { return settingsFile_; }
  const AppSettings& settings() const { return settings_; }
  void SetSettings(const AppSettings& s);
  // What a voice's own volume is multiplied by.
  float Gain(bool music) const;

  // Called once per frame before the scene's frame step (after input is applied).
  std::function<void()> beforeStep;
  // Called once per frame after the scene's frame step (e.g. fullscreen keys in the app).
  std::function<void()> afterStep;
  // A UI text key shown as a line over every scene (e.g. that progress cannot be saved);
  // empty: none. Resolved in the selected language each frame. Saves that fail show their
  // reason instead, for as long as they fail; a save restored from a backup at launch says so
  // for the first kRestoredNoticeFrames.
  std::string noticeKey;
  const std::string& noticeText() const { return noticeText_; }
  static constexpr int64_t kRestoredNoticeFrames = 15 * 60;

 private:
  void ApplyInput();
  // Whether a router is installed; without one, input is logged once and dropped.
  bool HasRouter();
  void DoLoadScene(std::string name);
  std::string NoticeText();

  Backend& backend_;
  GameIdentity identity_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<RewardedAds> ads_;
  std::unique_ptr<GameServices> gameServices_;
  std::unique_ptr<AppStore> appStore_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  std::vector<InputEvent> queue_;
  std::vector<std::function<void()>> posted_;
  std::unique_ptr<InputRouter> router_;
  std::unique_ptr<Presenter> presenter_;
  bool warnedNoRouter_ = false;
  bool quit_ = false;
  bool background_ = false;
  // Frame's step clock: steps are due at frameBase_ + n / 60 for n = 1, 2, ...; stepsSinceBase_
  // of them have run. Unset until the first frame and after the background.
  bool frameClockSet_ = false;
  double frameBase_ = 0;
  int64_t stepsSinceBase_ = 0;
  std::vector<InputEvent> polled_;
  std::vector<int> freeVoices_;  // lowest last
  struct VoiceMix {
    float volume = 1;
    bool music = false;
  };
  std::vector<VoiceMix> voiceMix_ = std::vector<VoiceMix>(kVoiceCount);
  AppSettings settings_;
  std::string settingsFile_;
  std::vector<int> suspendedVoices_;  // paused by AppPause(true), resumed by AppPause(false)
  bool warnedVoices_ = false;
  int nextOneShot_ = 0;
  Engine* previous_ = nullptr;
  std::string noticeText_;
};

// Facade: the loaded scene of the current engine.
Scene& CurrentScene();
// Facades over the current engine's services. With no engine they answer from stand-ins
// (an in-memory store, English texts, local providers that deliver nothing).
Preferences& Prefs();
Localization& Locale();
RewardedAds& Ads();
GameServices& Games();
AppStore& Store();
// Facades over the current engine itself, for the game's components; with no engine nothing
// plays, the settings are kept in memory, no scene loads (logged as a missing scene) and no
// screenshot is taken.
int PlayOneShot(const std::string& clip, float volume = 1);  // the voice, or -1
const AppSettings& Settings();
void SetSettings(const AppSettings& s);
bool HasScene(const std::string& name);
void LoadScene(const std::string& name);
bool SaveScreenshot(const std::string& path, int scale);
Backend::NewFile SaveNewScreenshot(const std::string& path, int scale);  // Failed: no engine

// The preferences file of the current engine's game (DefaultPrefsPath of its data folder).
std::string DefaultPrefsPath();

// Where the game's files (scenes/, sprites/, strings/, ...) may be, in the order looked at:
// EGGRACE_ASSETS alone when set; else ../share/eggrace from the program's folder (an installed
// or moved copy), then assets/ beside the program (the build folder links it there). Nothing
// of the source or build tree is compiled in, so an installed copy never reaches either.
std::vector<std::string> AssetDirCandidates();
// The first of those that holds scenes/; the first one when none does.
std::string AssetDir();
// Folder of the synthesised sounds: EGGRACE_SOUNDS when set, else sounds/ in AssetDir() when
// it has one (installed), else sounds/ beside the program (the build folder).
std::string SoundDir();
// The sound files' extension there: ".wav" as synthesised; ".ogg" in the browser's build.
const char* SoundExtension();
// The folder of the running program ("" when the system does not say).
std::string ProgramDir();

}  // namespace engine

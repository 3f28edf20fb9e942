// eggrace: the app. Picks a backend (an SDL window, or headless), loads the game's scenes and
// runs them.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>
#include <iostream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "game/bot/BotCommandLine.h"
#include "game/scenes/GameScenes.h"
#include "game/state/SaveCheck.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/script/ScriptRunner.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/core/Utf8.h"
#include "platform/locale/SystemLocale.h"
#include "platform/core/AtomicFile.h"
#include "platform/prefs/PrefsLock.h"
#include "platform/prefs/SaveTransfer.h"
#include "platform/prefs/SqlitePrefsStorage.h"
#include "app/ScriptCommands.h"
#include "game/services/BreakCard.h"
#include "platform/ui/UiLayer.h"
#include "app/CommandLine.h"
#include "app/FramePacer.h"
#include "app/Identity.h"
#include "app/UiGallery.h"

namespace {

using eggrace::Options;

// The save file format's name, so that a file of another program is refused by name.
constexpr const char* kSaveFormat = "eggrace-save";

// Frame times for the benchmarks: the wall clock when the first frame was on screen (so a
// launcher can time the cold start), then each frame's work in milliseconds.
class FrameTimes {
 public:
  // The file is made before the run, so that a path that cannot be written is refused at once.
  bool Open(const std::string& path) {
    if (path.empty()) return true;
    out_.open(path, std::ios::trunc);
    on_ = static_cast<bool>(out_);
    if (on_) ms_.reserve(16384);
    return on_;
  }
  // Writes the times; false when the file could not take them.
  bool Close() {
    if (!on_) return true;
    on_ = false;
    out_ << "# first_frame_unix_ns " << firstFrameNs_ << '\n';
    for (double v : ms_) out_ << v << '\n';
    // Frames (from 0) with sprites drawn late, as comments so that readers of the times alone
    // are unaffected.
    for (const auto& [frame, count] : late_) out_ << "# late_sprites " << frame << ' ' << count << '\n';
    out_.close();
    return static_cast<bool>(out_);
  }
  // lateSprites: sprite draws of the frame that were not ready.
  void Add(double seconds, int lateSprites) {
    if (!on_) return;
    if (lateSprites > 0) late_.emplace_back(ms_.size(), lateSprites);
    if (firstFrameNs_ == 0)
      firstFrameNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    ms_.push_back(seconds * 1000);
  }

 private:
  std::ofstream out_;
  bool on_ = false;
  long long firstFrameNs_ = 0;
  std::vector<double> ms_;
  std::vector<std::pair<size_t, int>> late_;
};

// The game's files and sounds must be there before anything starts; one line says where
// they were looked for.
int CheckGameFiles() {
  std::error_code ec;
  if (!std::filesystem::is_directory(engine::AssetDir() + "/scenes", ec)) {
    std::string looked;
    for (const std::string& c : engine::AssetDirCandidates()) looked += (looked.empty() ? "" : ", ") + c;
    std::fprintf(stderr, "eggrace: the game's files are missing; looked in %s (EGGRACE_ASSETS names their folder)\n",
                 looked.c_str());
    return 1;
  }
  if (!std::filesystem::is_directory(engine::SoundDir(), ec)) {
    std::fprintf(stderr, "eggrace: the game's sounds are missing; looked in %s (EGGRACE_SOUNDS names their folder)\n",
                 engine::SoundDir().c_str());
    return 1;
  }
  // Said before any engine (and its recorded log) exists: the folder differs from machine to machine.
  engine::Log::Debug("game files: " + engine::AssetDir() + "; sounds: " + engine::SoundDir());
  return -1;
}

void OnSignal(int) { engine::Engine::signalQuit = true; }

// Frames driven at a fixed pace advance the engine's clock by one step each.
constexpr double kStepSeconds = 1.0 / 60.0;

std::string PrefsPath(const Options& o) {
  return o.prefs.empty() ? engine::DefaultPrefsPath(eggrace::Identity().dataFolder) : o.prefs;
}

// The preferences of this run, with the lock that keeps other copies of the game off them.
struct OpenedPrefs {
  engine::PrefsFileLock lock;
  std::unique_ptr<engine::Preferences> prefs;
  engine::SqlitePrefsStorage* storage = nullptr;  // owned by prefs; null when none could be used
  bool unsaved = false;  // the default file is unusable: play, and say that nothing is saved
  bool backedUp = false;  // the file as it was at launch is now the newest backup
  std::string backupError;  // why a file that held a race could not be backed up
};

// Where the locks of the saves live: the session's runtime folder when there is one, shared by
// every name of a file in any folder; otherwise beside each file.
std::string LockFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (!run || run[0] != '/' || !std::filesystem::is_directory(run, ec)) return {};
  return std::string(run) + "/" + eggrace::Identity().dataFolder;
}

// The storage of the game's saves: judged by the game's own checks, and under `lock`, which
// follows a backup that replaces the file.
std::unique_ptr<engine::SqlitePrefsStorage> GameStorage(const std::string& path, engine::PrefsFileLock& lock) {
  auto storage = std::make_unique<engine::SqlitePrefsStorage>(path);
  storage->check = game::CheckSavedGame;
  storage->emptyFileIsNew = lock.createdFile();
  storage->beforeReplace = [&lock](const std::string& file) {
    std::string why;
    if (lock.Follow(file, &why)) return true;
    engine::Log::Error("cannot keep the preferences locked: " + why);
    return false;
  };
  return storage;
}

// Opens the preferences before anything runs. Returns -1 when the run goes on, else the exit
// status (one line said why). An explicit --prefs that cannot be used is refused; the default
// file that cannot be used still plays, without saving.
int OpenPrefs(const Options& o, OpenedPrefs& out) {
  const std::string path = PrefsPath(o);
  std::string why;
  switch (out.lock.Acquire(path, &why, LockFolder())) {
    case engine::PrefsFileLock::Result::HeldElsewhere:
      std::fprintf(stderr, "eggrace: the preferences file %s is in use by another copy of the game\n",
                   path.c_str());
      return 1;
    case engine::PrefsFileLock::Result::Unavailable:
      if (!o.prefs.empty()) {
        std::fprintf(stderr, "eggrace: cannot use the preferences file %s (%s)\n", path.c_str(), why.c_str());
        return 2;
      }
      break;
    case engine::PrefsFileLock::Result::Locked:
      break;
  }
  // The storage's lines are held back until it is known whether the run goes on.
  engine::LogSink held;
  held.echoErrors = false;
  engine::Log::SetSink(&held);
  auto storage = GameStorage(path, out.lock);
  out.storage = storage.get();
  out.prefs = std::make_unique<engine::Preferences>(std::move(storage));
  engine::Log::SetSink(nullptr);
  // Each line once (the load is tried a few times).
  std::vector<engine::LogLine> lines;
  for (const auto& l : held.Lines())
    if (std::none_of(lines.begin(), lines.end(), [&](const engine::LogLine& k) { return k.text == l.text; }))
      lines.push_back(l);
  if (out.prefs->readOnly() && !o.prefs.empty()) {
    std::string reason = "unreadable";
    for (const auto& l : lines)
      if (l.level == engine::LogLevel::Error) {
        reason = l.text;
        break;
      }
    std::fprintf(stderr, "eggrace: cannot use the preferences file %s (%s)\n", path.c_str(), reason.c_str());
    out.prefs.reset();
    out.lock.DiscardCreatedFile();  // a refused file leaves nothing behind
    return 2;
  }
  for (const auto& l : lines) engine::Log::Sink().Write(l.level, l.text);
  if (out.prefs->readOnly()) {
    out.unsaved = true;
    out.storage = nullptr;
    return -1;
  }
  // The file as it is at launch, known good, becomes the newest backup when it holds a race (a
  // fresh game is not worth pushing the older backups out for).
  switch (out.storage->BackUp(&why)) {
    case engine::SqlitePrefsStorage::BackupResult::Made: out.backedUp = true; break;
    case engine::SqlitePrefsStorage::BackupResult::Skipped: break;
    case engine::SqlitePrefsStorage::BackupResult::Failed:
      out.backupError = why;
      engine::Log::Error("could not back up the preferences: " + why);
      break;
  }
  return -1;
}

// The few words of a failed save, for a line at the end of a run.
const char* ProblemWords(engine::SaveProblem p) {
  switch (p) {
    case engine::SaveProblem::ReadOnly: return "the save is read-only";
    case engine::SaveProblem::DiskFull: return "the disk is full";
    case engine::SaveProblem::InUse: return "the save is in use by another program";
    default: return "the save cannot be written";
  }
}

// The run's exit status once the app has quit: a final save that failed loses the last
// progress, and the player hears of it.
int FinalStatus(engine::Engine& e, const OpenedPrefs& p, int status) {
  if (p.unsaved || !e.prefs().HasPendingChanges()) return status;
  std::fprintf(stderr, "eggrace: the game could not be saved at quit (%s); the last progress is lost\n",
               ProblemWords(e.prefs().saveProblem()));
  return status == 0 ? 1 : status;
}

// --restore-backup: the list, or one put back under the lock (so no running game sees it).
int RestoreBackup(const Options& o) {
  const std::string path = PrefsPath(o);
  if (o.restoreNumber == 0) {
    auto backups = engine::SqlitePrefsStorage::ListBackups(path, game::CheckSavedGame);
    if (backups.empty()) {
      std::printf("eggrace: there are no backups of %s\n", path.c_str());
      return 0;
    }
    std::printf("eggrace: backups of %s (newest first by number):\n", path.c_str());
    for (const auto& b : backups) {
      std::string what = b.report.verdict == engine::StoreVerdict::Damaged ? "damaged (" + b.report.why + ")"
                         : b.empty                                       ? std::string("empty")
                                                                         : b.report.summary;
      std::printf("  %d  saved %s  %s\n", b.number, engine::LocalTimeText(b.savedAt).c_str(), what.c_str());
    }
    std::printf("eggrace --restore-backup N puts backup N back (the current save is kept)\n");
    return 0;
  }
  engine::PrefsFileLock lock;
  std::string why;
  switch (lock.Acquire(path, &why, LockFolder())) {
    case engine::PrefsFileLock::Result::HeldElsewhere:
      std::fprintf(stderr, "eggrace: the preferences file %s is in use by another copy of the game\n", path.c_str());
      return 1;
    case engine::PrefsFileLock::Result::Unavailable:
      std::fprintf(stderr, "eggrace: cannot use the preferences file %s (%s)\n", path.c_str(), why.c_str());
      return 2;
    case engine::PrefsFileLock::Result::Locked:
      break;
  }
  engine::LogSink quiet;
  quiet.echoErrors = false;
  engine::Log::SetSink(&quiet);
  auto storage = GameStorage(path, lock);
  const bool ok = storage->RestoreBackup(o.restoreNumber, &why);
  engine::Log::SetSink(nullptr);
  if (!ok) {
    std::fprintf(stderr, "eggrace: cannot restore backup %d: %s; nothing was changed\n", o.restoreNumber, why.c_str());
    return 1;
  }
  std::printf("eggrace: restored %s (saved %s) into %s\n", storage->restored()->backup.c_str(),
              engine::LocalTimeText(storage->restored()->savedAt).c_str(), path.c_str());
  return 0;
}

int ExportSave(const Options& o) {
  // A path with no save (a typo, a game never played) is no game to move: an empty export
  // would, once imported, wipe the save on the other machine.
  std::error_code ec;
  if (!std::filesystem::exists(PrefsPath(o), ec)) {
    std::fprintf(stderr, "eggrace: there is no saved game in %s; nothing was written\n", PrefsPath(o).c_str());
    return 1;
  }
  OpenedPrefs p;
  if (int rc = OpenPrefs(o, p); rc >= 0) return rc;
  if (p.unsaved) {
    std::fprintf(stderr, "eggrace: cannot read the saved game in %s\n", PrefsPath(o).c_str());
    return 1;
  }
  if (p.prefs->All().empty()) {
    std::fprintf(stderr, "eggrace: there is no saved game in %s; nothing was written\n", PrefsPath(o).c_str());
    return 1;
  }
  std::string why;
  if (!engine::WriteFileAtomically(o.exportSave, engine::SaveToJson(p.prefs->All(), kSaveFormat), why)) {
    std::fprintf(stderr, "eggrace: cannot export the save to %s (%s)\n", o.exportSave.c_str(), why.c_str());
    return 1;
  }
  std::printf("eggrace: saved game written to %s\n", o.exportSave.c_str());
  return 0;
}

int ImportSave(const Options& o) {
  // The file is checked completely before the current save is touched.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(o.importSave, ec)) {
    std::fprintf(stderr, "eggrace: cannot import %s: it is not a file; nothing was changed\n",
                 o.importSave.c_str());
    return 2;
  }
  std::ifstream in(o.importSave, std::ios::binary);
  std::string text;
  char buf[4096];
  while (in && text.size() <= engine::kMaxSaveFileBytes) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  engine::PrefMap values;
  std::string why;
  if (in.bad() || !engine::SaveFromJson(text, kSaveFormat, values, why)) {
    std::fprintf(stderr, "eggrace: cannot import %s: %s; nothing was changed\n", o.importSave.c_str(),
                 in.bad() ? "it cannot be read" : why.c_str());
    return 2;
  }
  // The same checks as a save on disk gets when it loads.
  const engine::StoreReport report = game::CheckSavedGame(values);
  if (report.verdict == engine::StoreVerdict::Damaged || !report.known) {
    std::fprintf(stderr, "eggrace: cannot import %s: %s; nothing was changed\n", o.importSave.c_str(),
                 report.known ? ("it is damaged: " + report.why).c_str() : "it holds no saved game of this game");
    return 2;
  }
  OpenedPrefs p;
  if (int rc = OpenPrefs(o, p); rc >= 0) return rc;
  if (p.unsaved) {
    std::fprintf(stderr, "eggrace: cannot import into %s: the preferences cannot be saved there; nothing "
                 "was changed\n", PrefsPath(o).c_str());
    return 1;
  }
  // OpenPrefs has just backed up the save being replaced (when it held a race); without that
  // copy the replaced game would be lost for good. Anything else it held is kept beside it.
  if (!p.backupError.empty()) {
    std::fprintf(stderr, "eggrace: cannot import into %s: the current save cannot be backed up (%s); nothing "
                 "was changed\n", PrefsPath(o).c_str(), p.backupError.c_str());
    return 1;
  }
  std::string keptAs;
  if (!p.backedUp && !p.prefs->All().empty()) {
    keptAs = p.storage->KeepCopy(&why);
    if (keptAs.empty()) {
      std::fprintf(stderr, "eggrace: cannot import into %s: the current save cannot be kept (%s); nothing "
                   "was changed\n", PrefsPath(o).c_str(), why.c_str());
      return 1;
    }
  }
  p.prefs->DeleteAll();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) p.prefs->SetInt(key, *i);
    else if (const float* f = std::get_if<float>(&value)) p.prefs->SetFloat(key, *f);
    else p.prefs->SetString(key, std::get<std::string>(value));
  }
  if (!p.prefs->Save()) {
    std::fprintf(stderr, "eggrace: cannot write the imported save to %s; nothing was changed\n",
                 PrefsPath(o).c_str());
    return 1;
  }
  if (p.backedUp) keptAs = engine::SqlitePrefsStorage::BackupPath(PrefsPath(o), 1);
  if (!keptAs.empty())
    std::printf("eggrace: imported %s into %s; the replaced save is kept as %s\n", o.importSave.c_str(),
                PrefsPath(o).c_str(), keptAs.c_str());
  else
    std::printf("eggrace: imported %s into %s\n", o.importSave.c_str(), PrefsPath(o).c_str());
  return 0;
}

// Rewarded videos on the desktop: the break card, 5 seconds in the window; headless runs
// pay out after 60 frames so that scripts stay short.
void SetUpAds(engine::Engine& e, const Options& o) { game::InstallBreakCardAds(e, o.ads, o.headless ? 60 : 5 * 60); }

void SetUpGame(engine::Engine& e, const Options& o, const OpenedPrefs& p) {
  e.SetIdentity(eggrace::Identity());
  SetUpAds(e, o);
  if (p.unsaved) e.noticeKey = "SaveUnavailable";
  // Achievements live beside the preferences, outside them: a reset of progress keeps them.
  e.SetAchievementsFile(PrefsPath(o) + ".achievements");
  // So do the settings (volumes, mute): the ending clears every preference, not these.
  e.SetSettingsFile(PrefsPath(o) + ".settings");
  e.log.echoDebug = o.verbose;
  engine::InstallUiLayer(e);
  e.locale.LoadTables(engine::AssetDir() + "/strings");
  // Until the game picks one, texts follow the language saved from the last run; on a first
  // launch in the window, the desktop's language (the language panel starts with it marked).
  // Headless runs start with none, so that scripts do not depend on the machine's locale.
  std::string saved = e.prefs().GetString("language");
  if (saved.empty() && !o.headless) saved = engine::SystemLanguageCode(std::getenv);
  for (const auto& id : e.locale.AvailableLocales())
    if (id.code() == saved) e.locale.SetSelectedLocale(id);
  game::RegisterGameScenes(e, o.debug);
  RegisterUiGalleryTypes();
  e.RegisterScene("ui-gallery", [](engine::Scene& s) { BuildUiGallery(s); });
}

std::string FirstScene(const engine::Engine& e, const Options& o) {
  if (o.gallery) return "ui-gallery";
  if (!o.scene.empty()) return e.HasScene(o.scene) ? o.scene : std::string();
  return game::StartSceneName();
}

int RunHeadless(const Options& o, OpenedPrefs& p) {
  engine::HeadlessBackend backend;
  backend.Open({});
  engine::Engine e(backend, std::move(p.prefs), o.seeded ? o.seed : 0x5eed);
  SetUpGame(e, o, p);
  std::string first = FirstScene(e, o);
  if (first.empty()) {
    std::fprintf(stderr, "eggrace: no scene named '%s'\n", o.scene.c_str());
    return 2;
  }
  e.LoadScene(first);
  if (o.bot.on) return game::bot::Play(e, o.bot, o.seeded ? o.seed : 0x5eed, o.frames);
  if (!o.script.empty()) {
    engine::ScriptRunner runner(e, std::cout, std::cerr);
    app::AddAdsScriptCommand(runner, e);
    const int status = runner.RunFile(o.script);
    return runner.quit() ? FinalStatus(e, p, status) : status;
  }
  // As fast as it goes: each frame one step's worth of time later than the last.
  for (int64_t i = 1; i <= o.frames && !engine::Engine::signalQuit && !e.quitRequested(); ++i)
    e.Frame(static_cast<double>(i) * kStepSeconds);
  e.AppQuit();
  return FinalStatus(e, p, 0);
}

// The desktop loop: one Engine::Frame per display frame, then the wait for the next one (the
// engine never waits). Real time decides the steps; with maxFrames > 0 every drawn frame is
// exactly one step, so that a scripted screenshot shows the same frame on any machine.
void RunDesktopLoop(engine::Engine& e, engine::SdlBackend& backend, int64_t maxFrames, FrameTimes& times) {
  FramePacer pacer(backend.PresentWaitsForDisplay());
  int64_t turn = 0;
  while (!e.quitRequested() && !engine::Engine::signalQuit) {
    const double start = backend.NowSeconds();
    ++turn;
    e.Frame(maxFrames > 0 ? static_cast<double>(turn) * kStepSeconds : start);
    if (e.quitRequested()) break;
    if (e.inBackground()) {
      // Nothing is drawn while hidden: look at the events now and then, and start the pacing
      // afresh on return.
      SDL_WaitEventTimeout(nullptr, 100);  // peeks only: the event stays for the next frame
      pacer.Restart();
      continue;
    }
    times.Add(backend.NowSeconds() - start, backend.LastFrameLateSprites());
    if (maxFrames > 0 && e.clock.frameCount >= maxFrames) break;
    const bool trusted = pacer.displayWaits();
    const double until = pacer.NextFrameAt(backend.NowSeconds());
    if (trusted && !pacer.displayWaits()) engine::Log::Debug("sdl: vsync does not wait here; frames paced to 60 Hz by the game");
    // Sleep is too coarse for the last bit.
    if (const double left = until - backend.NowSeconds(); left > 0.002)
      std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.0015));
    while (backend.NowSeconds() < until) std::this_thread::yield();
  }
}

int RunWindow(const Options& o, OpenedPrefs& p, FrameTimes& times) {
  // The backend opens before the engine (and its log) exists.
  engine::Log::Sink().echoDebug = o.verbose;
  engine::SdlBackend backend;
  engine::BackendConfig cfg;
  cfg.windowWidth = o.width;
  cfg.windowHeight = o.height;
  cfg.fullscreen = o.fullscreen;
  cfg.renderer = o.renderer;
  cfg.title = eggrace::Identity().windowTitle;
  cfg.assetDir = engine::AssetDir();
  cfg.soundDir = engine::SoundDir();
  if (!backend.Open(cfg)) {
    std::fprintf(stderr, "eggrace: could not open the window\n");
    return 1;
  }
  int status = 0;
  {
    engine::Engine e(backend, std::move(p.prefs), o.seeded ? o.seed : static_cast<uint64_t>(std::time(nullptr)));
    SetUpGame(e, o, p);
    std::string first = FirstScene(e, o);
    if (first.empty()) {
      std::fprintf(stderr, "eggrace: no scene named '%s'\n", o.scene.c_str());
      return 2;
    }
    e.LoadScene(first);
    e.afterStep = [&] {
      if (e.input.GetKeyDown("F11") || e.input.GetKeyDown("AltReturn")) backend.SetFullscreen(!backend.IsFullscreen());
    };
    if (!o.script.empty()) {
      // A script in the window: every frame is drawn, and `screenshot FILE` saves it.
      engine::ScriptRunner runner(e, std::cout, std::cerr);
      app::AddAdsScriptCommand(runner, e);
      // A frame's work runs from the end of the previous frame's drawing to the end of its own.
      double frameStart = backend.NowSeconds();
      runner.afterFrame = [&] {
        double now = backend.NowSeconds();
        times.Add(now - frameStart, backend.LastFrameLateSprites());
        frameStart = now;
      };
      status = runner.RunFile(o.script);
      if (runner.quit()) status = FinalStatus(e, p, status);
      backend.Close();
      return status;
    }
    RunDesktopLoop(e, backend, o.frames, times);
    if (!o.screenshot.empty() && !backend.SaveScreenshot(o.screenshot, 1)) status = 1;
    e.AppQuit();
    status = FinalStatus(e, p, status);
  }
  backend.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int rc = eggrace::ParseCommandLine(eggrace::OptionTable(), argc, argv, o, stdout, stderr);
  if (rc >= 0) return rc;
  // Everything the command line names is checked before anything runs.
  if (std::string why = eggrace::CheckOptions(o); !why.empty()) {
    std::fprintf(stderr, "eggrace: %s\n", why.c_str());
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 1;
  if (o.restoreBackup) return RestoreBackup(o);
  if (!o.exportSave.empty()) return ExportSave(o);
  if (!o.importSave.empty()) return ImportSave(o);
  engine::Log::Sink().echoDebug = o.verbose;
  if (int status = CheckGameFiles(); status >= 0) return status;
  if (!o.script.empty()) {
    std::error_code ec;
    std::ifstream probe(o.script, std::ios::binary);
    if (!std::filesystem::is_regular_file(o.script, ec) || !probe) {
      std::fprintf(stderr, "eggrace: --script needs a readable file; %s is not one\n", o.script.c_str());
      return 2;
    }
  }
  FrameTimes times;
  if (!times.Open(o.frameTimes)) {
    std::fprintf(stderr, "eggrace: --frame-times cannot write %s (%s)\n", o.frameTimes.c_str(), std::strerror(errno));
    return 2;
  }
  // Without a display nothing runs, and the preferences (and their backups) are left alone.
  std::string why;
  if (!o.headless && !engine::SdlBackend::DisplayAvailable(&why, true)) {
    std::fprintf(stderr, "eggrace: no display found (%s); --headless runs without one\n", why.c_str());
    return 1;
  }
  OpenedPrefs prefs;
  if (int status = OpenPrefs(o, prefs); status >= 0) {
    engine::SdlBackend::ReleaseDisplay();
    return status;
  }
  // A scene file that cannot be built stops the game at once, saying where the fault is.
  try {
    if (o.headless) return RunHeadless(o, prefs);
    int status = RunWindow(o, prefs, times);
    if (!times.Close()) {
      std::fprintf(stderr, "eggrace: could not write the frame times to %s\n", o.frameTimes.c_str());
      if (status == 0) status = 1;
    }
    return status;
  } catch (const engine::SceneFileError& e) {
    std::fprintf(stderr, "eggrace: %s\n", e.what());
    return 3;
  }
}

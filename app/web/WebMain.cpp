// eggrace in the browser: the page's program. The same game and engine as the desktop app,
// on the SDL backend built with emscripten; the page (web/shell.js) owns what only a browser
// has: the save's IndexedDB copy, the one-tab lock, the sound's start on the first touch,
// and the test hook, which reach this file through the exported functions below.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Identity.h"
#include "app/ScriptCommands.h"
#include "game/scenes/GameScenes.h"
#include "game/services/BreakCard.h"
#include "game/settings/settingsPanel.h"
#include "game/state/SaveCheck.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/locale/SystemLocale.h"
#include "platform/prefs/SaveTransfer.h"
#include "platform/prefs/SqlitePrefsStorage.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiLayer.h"

namespace {

// The save's folder: emscripten's IndexedDB-backed file system, mounted and filled by the page
// before the game starts.
constexpr const char* kSaveDir = "/save";
constexpr const char* kSaveFormat = "eggrace-save";

std::string PrefsPath() { return std::string(kSaveDir) + "/prefs.sqlite3"; }

// Asks the page to copy the save folder to IndexedDB (coalesced there: one copy at a time,
// one more if asked meanwhile).
void PersistSave() {
  EM_ASM({
    if (Module.eggraceSync) Module.eggraceSync();
  });
}

// The SQLite store, written through to IndexedDB after every committed save.
class PersistedStorage : public engine::PrefsStorage {
 public:
  explicit PersistedStorage(std::unique_ptr<engine::SqlitePrefsStorage> inner) : inner_(std::move(inner)) {}
  bool Load(std::map<std::string, engine::PrefValue, std::less<>>& out) override { return inner_->Load(out); }
  bool Commit(bool deleteAll, const std::vector<std::string>& removed,
              const std::map<std::string, engine::PrefValue, std::less<>>& changed) override {
    bool ok = inner_->Commit(deleteAll, removed, changed);
    if (ok) PersistSave();
    return ok;
  }
  std::string Describe() const override { return inner_->Describe(); }
  int freshStarts() const override { return inner_->freshStarts(); }
  engine::SaveProblem lastProblem() const override { return inner_->lastProblem(); }
  std::optional<engine::RestoredBackup> restored() const override { return inner_->restored(); }
  engine::SqlitePrefsStorage& sqlite() { return *inner_; }

 private:
  std::unique_ptr<engine::SqlitePrefsStorage> inner_;
};

struct WebApp {
  engine::SdlBackend backend;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::ScriptRunner> runner;  // for dump()
  PersistedStorage* storage = nullptr;
  // The engine's frame clock: the backend's seconds, shifted so that real-time frames go on
  // from where a test script's frames stopped.
  double clockOffset = 0;
  double lastFrameAt = 0;
  bool running = false;  // a test script is stepping the game: the page's frames wait
  bool held = false;     // a test holds the page's frames between scripts
  bool framed = false;   // the first real-time frame has been drawn
  std::string result;    // the text the last exported call returned
  // A notice of the page's own (a file loaded or refused) shown over the game until this frame,
  // then the one it covered comes back.
  int64_t noticeUntil = -1;
  std::string coveredNotice;
};

WebApp* shell = nullptr;

// One animation frame of the page: input, the fixed 60 Hz steps due, one drawing
// (Engine::Frame, as on the desktop). No waiting: the browser calls again at its next frame.
void Frame() {
  if (!shell || !shell->engine || shell->running || shell->held) return;
  shell->lastFrameAt = shell->backend.NowSeconds() + shell->clockOffset;
  shell->engine->Frame(shell->lastFrameAt);
  if (!shell->framed) {
    // The time from navigation to the first frame drawn, for the page and the benchmark.
    shell->framed = true;
    EM_ASM({ window.eggraceFirstFrameMs = performance.now(); });
  }
}

void SetUpGame(engine::Engine& e, bool unsaved) {
  e.SetIdentity(eggrace::Identity());
  game::InstallBreakCardAds(e, true, 5 * 60);  // a rewarded video is the 5 s break card
  if (unsaved) e.noticeKey = "SaveUnavailable";
  e.SetAchievementsFile(PrefsPath() + ".achievements");
  e.SetSettingsFile(PrefsPath() + ".settings");
  engine::InstallUiLayer(e);
  e.locale.LoadTables(engine::AssetDir() + "/strings");
  // The saved language, else the browser's (emscripten passes it as LANG).
  std::string saved = e.prefs().GetString("language");
  if (saved.empty()) saved = engine::SystemLanguageCode(std::getenv);
  for (const auto& id : e.locale.AvailableLocales())
    if (id.code() == saved) e.locale.SetSelectedLocale(id);
  game::RegisterGameScenes(e);
  // The settings panel's file row: the page downloads the save and opens the file picker.
  game::SaveFiles().save = [] { EM_ASM({ if (Module.eggraceSaveToFile) Module.eggraceSaveToFile(); }); };
  game::SaveFiles().load = [] { EM_ASM({ if (Module.eggraceLoadFromFile) Module.eggraceLoadFromFile(); }); };
  e.afterStep = [&e] {
    if (shell->noticeUntil >= 0 && e.clock.frameCount >= shell->noticeUntil) {
      e.noticeKey = shell->coveredNotice;
      shell->noticeUntil = -1;
    }
  };
}

// Shows a UI text over the game for a few seconds.
void ShowNotice(const std::string& key) {
  engine::Engine& e = *shell->engine;
  if (shell->noticeUntil < 0) shell->coveredNotice = e.noticeKey;
  e.noticeKey = key;
  shell->noticeUntil = e.clock.frameCount + 6 * 60;
}

// Replaces the saved game with an exported one, after backing up the current one. Returns ""
// or the reason it refused (with the notice that says so to the player in notice).
std::string ImportSave(const char* text, std::string& notice) {
  notice = "SaveFileNotWritable";
  if (!shell || !shell->engine || !shell->storage) return "the save cannot be written here";
  notice = "SaveFileRefused";
  engine::PrefMap values;
  std::string why;
  if (!engine::SaveFromJson(text ? text : "", kSaveFormat, values, why)) return why;
  // The same checks as a save that loads.
  const engine::StoreReport report = game::CheckSavedGame(values);
  if (report.verdict == engine::StoreVerdict::Damaged || !report.known)
    return report.known ? "it is damaged: " + report.why : "it holds no saved game of this game";
  notice = "SaveFileNotWritable";
  engine::Preferences& p = shell->engine->prefs();
  p.Save();
  if (!p.All().empty() && shell->storage->sqlite().BackUp(&why) == engine::SqlitePrefsStorage::BackupResult::Failed)
    return "the current save cannot be backed up (" + why + ")";
  p.DeleteAll();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) p.SetInt(key, *i);
    else if (const float* f = std::get_if<float>(&value)) p.SetFloat(key, *f);
    else p.SetString(key, std::get<std::string>(value));
  }
  if (!p.Save()) return "the imported save could not be written";
  notice = "SaveFileLoaded";
  return {};
}

std::unique_ptr<engine::Preferences> OpenPrefs(bool& unsaved) {
  auto sqlite = std::make_unique<engine::SqlitePrefsStorage>(PrefsPath());
  sqlite->check = game::CheckSavedGame;  // the same checks, restores and backups as the desktop's
  auto storage = std::make_unique<PersistedStorage>(std::move(sqlite));
  shell->storage = storage.get();
  auto prefs = std::make_unique<engine::Preferences>(std::move(storage));
  unsaved = prefs->readOnly();
  if (unsaved) {
    shell->storage = nullptr;
  } else if (!prefs->All().empty()) {
    // As on the desktop: the save as it was at launch becomes the newest backup.
    std::string why;
    if (shell->storage->sqlite().BackUp(&why) == engine::SqlitePrefsStorage::BackupResult::Failed)
      engine::Log::Error("could not back up the preferences: " + why);
    PersistSave();
  }
  return prefs;
}

}  // namespace

extern "C" {

// The page has mounted and read the save folder and holds the one-tab lock: the game starts.
EMSCRIPTEN_KEEPALIVE int eggrace_start(double seed) {
  if (shell && shell->engine) return 0;
  engine::BackendConfig cfg;
  double w = 0, h = 0;
  emscripten_get_element_css_size("#canvas", &w, &h);
  cfg.windowWidth = w > 1 ? static_cast<int>(w) : 540;
  cfg.windowHeight = h > 1 ? static_cast<int>(h) : 960;
  cfg.title = eggrace::Identity().windowTitle;
  cfg.assetDir = engine::AssetDir();
  cfg.soundDir = engine::SoundDir();
  if (!shell->backend.Open(cfg)) {
    std::fprintf(stderr, "eggrace: could not open the canvas\n");
    return 1;
  }
  bool unsaved = false;
  auto prefs = OpenPrefs(unsaved);
  try {
    shell->engine = std::make_unique<engine::Engine>(shell->backend, std::move(prefs), static_cast<uint64_t>(seed));
    SetUpGame(*shell->engine, unsaved);
    shell->engine->LoadScene(game::StartSceneName());
  } catch (const engine::SceneFileError& err) {
    std::fprintf(stderr, "eggrace: %s\n", err.what());
    return 3;
  }
  shell->runner = std::make_unique<engine::ScriptRunner>(*shell->engine, std::cout, std::cerr);
  return 0;
}

// The page is hidden (another tab, the phone locked) or shown again; hidden also saves, since a
// hidden page may be closed without another word.
EMSCRIPTEN_KEEPALIVE void eggrace_visibility(int hidden) {
  if (!shell || !shell->engine) return;
  if (hidden) {
    shell->engine->prefs().Save();
    PersistSave();
  }
}

// The back gesture or key closes the top panel, as Escape does.
EMSCRIPTEN_KEEPALIVE void eggrace_back() {
  if (!shell || !shell->engine) return;
  engine::InputEvent down;
  down.type = engine::InputEvent::Type::KeyDown;
  down.key = "Escape";
  shell->engine->Queue(down);
  engine::InputEvent up = down;
  up.type = engine::InputEvent::Type::KeyUp;
  shell->engine->Queue(up);
}

}  // extern "C"

namespace {

const char* RunScript(const char* text, bool timed) {
  if (!shell || !shell->engine) return "{\"status\":1,\"dumps\":[],\"error\":\"the game has not started\"}";
  std::ostringstream out, err;
  engine::ScriptRunner runner(*shell->engine, out, err);
  app::AddAdsScriptCommand(runner, *shell->engine);
  runner.clockStart = shell->lastFrameAt;
  // Timed (the benchmark): each frame's work up to the picture being complete. WebGL draws
  // after the script returns; reading one pixel back waits for it, on both sides of a
  // comparison alike.
  std::vector<double> ms;
  double frameStart = emscripten_get_now();
  if (timed) {
    runner.afterFrame = [&] {
      unsigned char pixel[4];
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      const double now = emscripten_get_now();
      ms.push_back(now - frameStart);
      frameStart = now;
    };
  }
  shell->running = true;
  int status = runner.RunText(text ? text : "", "run");
  shell->running = false;
  shell->lastFrameAt = runner.clock();
  shell->clockOffset = shell->lastFrameAt - shell->backend.NowSeconds();  // real time goes on from here
  nlohmann::json r;
  r["status"] = status;
  r["dumps"] = nlohmann::json::array();
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r["dumps"].push_back(nlohmann::json::parse(line, nullptr, false));
  r["error"] = err.str();
  if (timed) r["frameMs"] = ms;
  shell->result = r.dump();
  return shell->result.c_str();
}

}  // namespace

extern "C" {

// Test hook: runs headless-script lines in the live page. The page's frames wait meanwhile, so
// `frames N` steps exactly N frames (each one drawn). Returns JSON: the exit status, every
// dump, and the error text.
EMSCRIPTEN_KEEPALIVE const char* eggrace_run(const char* text) { return RunScript(text, false); }

// The same, with each frame's milliseconds of work (frameMs), for the benchmark.
EMSCRIPTEN_KEEPALIVE const char* eggrace_run_timed(const char* text) { return RunScript(text, true); }

// Test hook: holds the page's real-time frames (1) or lets them go on (0), so that input sent
// meanwhile (real touches) is taken by the next scripted frame.
EMSCRIPTEN_KEEPALIVE void eggrace_hold(int on) {
  if (!shell || !shell->engine) return;
  if (on) {
    shell->held = true;
  } else if (shell->held) {
    shell->held = false;
    shell->clockOffset = shell->lastFrameAt - shell->backend.NowSeconds();
  }
}

EMSCRIPTEN_KEEPALIVE const char* eggrace_dump() {
  if (!shell || !shell->engine) return "null";
  shell->result = shell->runner->Dump().dump();
  return shell->result.c_str();
}

// A UI text in the selected language, else in the browser's, for the page's own cards (the
// second tab's, shown before any game runs).
EMSCRIPTEN_KEEPALIVE const char* eggrace_text(const char* key) {
  static std::unique_ptr<engine::Localization> texts;
  if (shell->engine) {
    shell->result = shell->engine->locale.GetLocalizedString(key ? key : "");
    return shell->result.c_str();
  }
  if (!texts) {
    texts = std::make_unique<engine::Localization>();
    texts->LoadTables(engine::AssetDir() + "/strings");
    const std::string want = engine::SystemLanguageCode(std::getenv);
    for (const auto& id : texts->AvailableLocales())
      if (id.code() == want) texts->SetSelectedLocale(id);
  }
  shell->result = texts->GetLocalizedString(key ? key : "");
  return shell->result.c_str();
}

// The saved game as the versioned JSON of --export-save; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* eggrace_export() {
  if (!shell || !shell->engine) return "";
  shell->engine->prefs().Save();
  const auto& all = shell->engine->prefs().All();
  shell->result = all.empty() ? std::string() : engine::SaveToJson(all, kSaveFormat);
  return shell->result.c_str();
}

// Replaces the saved game with an exported one (ImportSave); the page reloads afterwards so
// that every scene starts from it. Returns "" or the reason it refused.
EMSCRIPTEN_KEEPALIVE const char* eggrace_import(const char* text) {
  std::string notice;
  shell->result = ImportSave(text, notice);
  return shell->result.c_str();
}

// The same for a file the player picked on the settings panel: a refusal is also told to the
// player (and nothing is changed); after a success the page reloads and says so (eggrace_notice).
EMSCRIPTEN_KEEPALIVE const char* eggrace_import_file(const char* text) {
  std::string notice;
  shell->result = ImportSave(text, notice);
  if (!shell->result.empty() && shell->engine) ShowNotice(notice);
  return shell->result.c_str();
}

// Shows a UI text over the game for a few seconds (the page's word that a file was loaded).
EMSCRIPTEN_KEEPALIVE void eggrace_notice(const char* key) {
  if (shell && shell->engine && key) ShowNotice(key);
}

}  // extern "C"

int main() {
  shell = new WebApp();
  emscripten_set_main_loop(Frame, 0, 0);
  // The page mounts the save folder, takes the one-tab lock and then calls eggrace_start.
  EM_ASM({
    if (Module.eggraceReady) Module.eggraceReady();
  });
  return 0;
}

// eggrace: the app. Picks a backend (an SDL window, or headless), loads the game's scenes and
// runs them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "game/scenes/GameScenes.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/script/ScriptRunner.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/SqlitePrefsStorage.h"
#include "app/Identity.h"
#include "app/UiGallery.h"

namespace {

const char* kUsage =
    "usage: eggrace [options]\n"
    "  (no options)          play in a window\n"
    "  --headless            run without a window (needs --script or --frames)\n"
    "  --script FILE         run the commands in FILE (print a JSON line per dump); with\n"
    "                        --headless no window, else in the window (screenshot FILE works)\n"
    "  --prefs PATH          preferences file (default: $XDG_DATA_HOME/eggrace/prefs.sqlite3)\n"
    "  --seed N              seed of the random numbers\n"
    "  --frames N            run N frames, then quit\n"
    "  --screenshot FILE     with --frames: save a PNG of the last frame to FILE\n"
    "  --scene NAME          start in scene NAME\n"
    "  --ui-gallery          show the developer gallery of sprites, UI and languages\n"
    "  --size WxH            window size in pixels (default 540x960)\n"
    "  --fullscreen          start in fullscreen (F11 or Alt+Enter toggles)\n"
    "  --verbose             print debug log lines to stderr\n"
    "  --help                this text\n";

struct Options {
  bool headless = false;
  std::string script, prefs, screenshot, scene;
  uint64_t seed = 0;
  bool seeded = false;
  long frames = 0;
  bool gallery = false;
  int width = 540, height = 960;
  bool fullscreen = false;
  bool verbose = false;
};

bool ParseLong(const char* s, long& out) {
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return end && *end == '\0' && end != s;
}

int ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "eggrace: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      const char* v = value("a file");
      if (!v) return 2;
      o.script = v;
    } else if (a == "--prefs") {
      const char* v = value("a path");
      if (!v) return 2;
      o.prefs = v;
    } else if (a == "--screenshot") {
      const char* v = value("a file");
      if (!v) return 2;
      o.screenshot = v;
    } else if (a == "--scene") {
      const char* v = value("a scene name");
      if (!v) return 2;
      o.scene = v;
    } else if (a == "--seed" || a == "--frames") {
      const char* v = value("a number");
      if (!v) return 2;
      if (!ParseLong(v, n) || n < 0) {
        std::fprintf(stderr, "eggrace: %s needs a whole number, not '%s'\n", a.c_str(), v);
        return 2;
      }
      if (a == "--seed") {
        o.seed = static_cast<uint64_t>(n);
        o.seeded = true;
      } else {
        o.frames = n;
      }
    } else if (a == "--size") {
      const char* v = value("WxH");
      if (!v) return 2;
      if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 90 || o.height < 160 ||
          o.width > 16384 || o.height > 16384) {
        std::fprintf(stderr, "eggrace: --size needs WxH, e.g. 540x960, not '%s'\n", v);
        return 2;
      }
    } else if (a == "--ui-gallery") {
      o.gallery = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      std::fprintf(stderr, "eggrace: unknown option '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  return -1;
}

void OnSignal(int) { engine::Engine::signalQuit = true; }

std::unique_ptr<engine::Preferences> OpenPrefs(const Options& o) {
  std::string path = o.prefs.empty() ? engine::DefaultPrefsPath(eggrace::Identity().dataFolder) : o.prefs;
  return std::make_unique<engine::Preferences>(std::make_unique<engine::SqlitePrefsStorage>(path));
}

void SetUpGame(engine::Engine& e, const Options& o) {
  e.SetIdentity(eggrace::Identity());
  // Achievements live beside the preferences, outside them: a reset of progress keeps them.
  std::string prefsPath = o.prefs.empty() ? engine::DefaultPrefsPath(e.identity().dataFolder) : o.prefs;
  e.SetAchievementsFile(prefsPath + ".achievements");
  e.log.echoDebug = o.verbose;
  e.locale.LoadTables(engine::AssetDir() + "/strings");
  // Until the game picks one, texts follow the language saved from the last run.
  const std::string saved = e.prefs().GetString("language");
  for (const auto& id : e.locale.AvailableLocales())
    if (id.code() == saved) e.locale.SetSelectedLocale(id);
  game::RegisterGameScenes(e);
  e.RegisterScene("ui-gallery", [](engine::Scene& s) { BuildUiGallery(s); });
}

std::string FirstScene(const engine::Engine& e, const Options& o) {
  if (o.gallery) return "ui-gallery";
  if (!o.scene.empty()) return e.HasScene(o.scene) ? o.scene : std::string();
  return game::StartSceneName();
}

int RunHeadless(const Options& o) {
  if (o.script.empty() && o.frames == 0) {
    std::fprintf(stderr, "eggrace: --headless needs --script FILE or --frames N\n");
    return 2;
  }
  engine::HeadlessBackend backend;
  backend.Open({});
  engine::Engine e(backend, OpenPrefs(o), o.seeded ? o.seed : 0x5eed);
  SetUpGame(e, o);
  std::string first = FirstScene(e, o);
  if (first.empty()) {
    std::fprintf(stderr, "eggrace: no scene named '%s'\n", o.scene.c_str());
    return 2;
  }
  e.LoadScene(first);
  if (!o.script.empty()) {
    engine::ScriptRunner runner(e, std::cout, std::cerr);
    return runner.RunFile(o.script);
  }
  for (long i = 0; i < o.frames && !engine::Engine::signalQuit; ++i) e.Step();
  e.AppQuit();
  return 0;
}

int RunWindow(const Options& o) {
  // The backend opens before the engine (and its log) exists.
  engine::Log::Sink().echoDebug = o.verbose;
  std::string why;
  if (!engine::SdlBackend::DisplayAvailable(&why)) {
    std::fprintf(stderr, "eggrace: no display found (%s); --headless runs without one\n", why.c_str());
    return 1;
  }
  engine::SdlBackend backend;
  engine::BackendConfig cfg;
  cfg.windowWidth = o.width;
  cfg.windowHeight = o.height;
  cfg.fullscreen = o.fullscreen;
  cfg.title = eggrace::Identity().windowTitle;
  cfg.assetDir = engine::AssetDir();
  cfg.soundDir = engine::SoundDir();
  if (!backend.Open(cfg)) {
    std::fprintf(stderr, "eggrace: could not open the window\n");
    return 1;
  }
  int status = 0;
  {
    engine::Engine e(backend, OpenPrefs(o), o.seeded ? o.seed : static_cast<uint64_t>(std::time(nullptr)));
    SetUpGame(e, o);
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
      engine::DrawList list;
      runner.afterFrame = [&] {
        std::vector<engine::InputEvent> events;
        backend.PollEvents(events);
        e.QueueAll(events);
        e.BuildDrawList(list);
        backend.Render(list);
      };
      status = runner.RunFile(o.script);
      backend.Close();
      return status;
    }
    e.Run(o.frames);
    if (!o.screenshot.empty() && !backend.SaveScreenshot(o.screenshot, 1)) status = 1;
    e.AppQuit();
  }
  backend.Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int rc = ParseOptions(argc, argv, o);
  if (rc >= 0) return rc;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 1;
  if (o.headless) return RunHeadless(o);
  return RunWindow(o);
}

// Drawing a crowd of competitor sprites through the SDL backend.
//
//   render_bench --frames N [--sprites 1300] [--size 540x960] [--game-size] [--offscreen]
//       opens a window (vsync off), moves and draws the crowd for N frames and prints the
//       frames per second; render_compare.sh sets this against SDL's own sprite test in the
//       same software renderer. Sprites are drawn with the pixel area of that test's 32 x 32
//       sprite unless --game-size asks for the in-game 240 x 100 canvas units.
//   render_bench [benchmark flags]
//       the same frame in the offscreen software renderer, as Google Benchmark cases.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/scenes/GameScenes.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/ui/ScenePass.h"
#include "platform/ui/UiLayer.h"
#include "platform/core/Log.h"

namespace {

constexpr const char* kSprite = "enemy_swim_0";
constexpr float kAspect = 240.0f / 100.0f;

struct Mover {
  float x, y, vx, vy;
};

// A crowd bouncing around the canvas at up to one window pixel per frame in each direction.
class Crowd {
 public:
  Crowd(int count, float pixelsPerUnit, bool gameSize) {
    if (gameSize) {
      w_ = 240, h_ = 100;
    } else {
      float areaPx = 32.0f * 32.0f;  // the comparison test's sprite
      float hPx = std::sqrt(areaPx / kAspect);
      h_ = hPx / pixelsPerUnit;
      w_ = h_ * kAspect;
    }
    std::mt19937 rng(1300);
    std::uniform_real_distribution<float> px(w_ / 2, engine::kCanvasWidth - w_ / 2),
        py(h_ / 2, engine::kCanvasHeight - h_ / 2), v(-1.0f / pixelsPerUnit, 1.0f / pixelsPerUnit);
    movers_.resize(static_cast<size_t>(count));
    for (auto& m : movers_) m = {px(rng), py(rng), v(rng), v(rng)};
  }

  void Step(engine::DrawList& list) {
    list.Clear();
    list.clearColor = {0.65f, 0.65f, 0.65f, 1};
    for (auto& m : movers_) {
      m.x += m.vx;
      m.y += m.vy;
      if (m.x < w_ / 2 || m.x > engine::kCanvasWidth - w_ / 2) m.vx = -m.vx;
      if (m.y < h_ / 2 || m.y > engine::kCanvasHeight - h_ / 2) m.vy = -m.vy;
      engine::DrawItem d;
      d.kind = engine::DrawItem::Kind::Sprite;
      d.sprite = kSprite;
      d.x = m.x, d.y = m.y, d.w = w_, d.h = h_;
      list.items.push_back(std::move(d));
    }
    list.worldBegin = 0;
    list.worldEnd = list.items.size();
  }

 private:
  std::vector<Mover> movers_;
  float w_ = 0, h_ = 0;
};

bool OpenBackend(engine::SdlBackend& b, int w, int h, bool offscreen) {
  engine::BackendConfig cfg;
  cfg.windowWidth = w;
  cfg.windowHeight = h;
  cfg.offscreen = offscreen;
  cfg.vsync = false;
  cfg.title = "eggrace render bench";
  cfg.assetDir = engine::AssetDir();
  cfg.soundDir = engine::SoundDir();
  return b.Open(cfg);
}

float PixelsPerUnit(int w, int h) { return std::min(w / engine::kCanvasWidth, h / engine::kCanvasHeight); }

int RunFrames(int frames, int sprites, int w, int h, bool gameSize, bool offscreen) {
  engine::SdlBackend backend;
  if (!OpenBackend(backend, w, h, offscreen)) {
    std::fprintf(stderr, "render_bench: cannot open the %s\n", offscreen ? "offscreen renderer" : "window");
    return 1;
  }
  std::string rendererName = "software (offscreen)";
  if (SDL_Window* win = SDL_GetWindowFromID(1)) {
    SDL_RendererInfo info;
    if (SDL_Renderer* r = SDL_GetRenderer(win); r && SDL_GetRendererInfo(r, &info) == 0) rendererName = info.name;
  }
  Crowd crowd(sprites, PixelsPerUnit(w, h), gameSize);
  engine::DrawList list;
  std::vector<engine::InputEvent> events;
  auto frame = [&] {
    events.clear();
    backend.PollEvents(events);
    crowd.Step(list);
    backend.Render(list);
  };
  for (int i = 0; i < 10; ++i) frame();  // rasterising happens here, outside the timing
  for (auto& l : engine::Log::Sink().Lines())
    if (l.level == engine::LogLevel::Error && l.text.find(kSprite) != std::string::npos) {
      std::fprintf(stderr, "render_bench: %s\n", l.text.c_str());
      return 1;
    }
  Uint64 start = SDL_GetPerformanceCounter();
  for (int i = 0; i < frames; ++i) frame();
  double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
  std::printf("render_bench: %d sprites, %dx%d, renderer %s, %d frames, %d draw calls per frame\n", sprites, w,
              h, rendererName.c_str(), frames, backend.LastFrameDrawCalls());
  std::printf("%.2f frames per second\n", seconds > 0 ? frames / seconds : 0.0);
  backend.Close();
  return 0;
}

void BM_CrowdFrameOffscreen(benchmark::State& state) {
  engine::SdlBackend backend;
  engine::Log::Sink().echoErrors = false;
  if (!OpenBackend(backend, 540, 960, true)) {
    state.SkipWithError("cannot open the offscreen renderer");
    return;
  }
  Crowd crowd(static_cast<int>(state.range(0)), PixelsPerUnit(540, 960), state.range(1) != 0);
  engine::DrawList list;
  crowd.Step(list);
  backend.Render(list);
  for (auto _ : state) {
    crowd.Step(list);
    backend.Render(list);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = backend.LastFrameDrawCalls();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdFrameOffscreen)->Args({1300, 0})->Args({1300, 1})->Unit(benchmark::kMillisecond);

// The game's race scene some way into a race (the crowd grows as the player taps): engine
// step, draw list and drawing.
void BM_GameFrameOffscreen(benchmark::State& state) {
  engine::SdlBackend backend;
  if (!OpenBackend(backend, 540, 960, true)) {
    state.SkipWithError("cannot open the offscreen renderer");
    return;
  }
  engine::Engine e(backend, std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
  e.log.echoErrors = false;
  engine::InstallUiLayer(e);
  e.locale.LoadTables(engine::AssetDir() + "/strings");
  game::RegisterGameScenes(e);
  e.LoadScene(game::StartSceneName());
  engine::DrawList list;
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) e.TapField();
    e.Step();
  }
  engine::BuildDrawList(e, list);
  backend.Render(list);
  for (auto _ : state) {
    e.Step();
    engine::BuildDrawList(e, list);
    backend.Render(list);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = backend.LastFrameDrawCalls();
  state.counters["items"] = static_cast<double>(list.items.size());
  state.counters["objects"] = static_cast<double>(e.scene().objects().size());
}
BENCHMARK(BM_GameFrameOffscreen)->Unit(benchmark::kMillisecond);

bool ParseSize(const char* s, int& w, int& h) { return std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

}  // namespace

int main(int argc, char** argv) {
  int frames = 0, sprites = 1300, w = 540, h = 960;
  bool gameSize = false, offscreen = false, own = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--frames" && hasValue) {
      frames = std::atoi(argv[++i]);
      own = true;
    } else if (a == "--sprites" && hasValue) {
      sprites = std::atoi(argv[++i]);
    } else if (a == "--size" && hasValue) {
      if (!ParseSize(argv[++i], w, h)) {
        std::fprintf(stderr, "render_bench: --size needs WxH\n");
        return 2;
      }
    } else if (a == "--game-size") {
      gameSize = true;
    } else if (a == "--offscreen") {
      offscreen = true;
    }
  }
  if (own) {
    if (frames <= 0 || sprites <= 0) {
      std::fprintf(stderr, "render_bench: --frames and --sprites need positive numbers\n");
      return 2;
    }
    return RunFrames(frames, sprites, w, h, gameSize, offscreen);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

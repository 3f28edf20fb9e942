// The main stage's frame step, headless, with the largest crowd (1,200 competitors), against a
// flat loop doing the competitors' arithmetic over plain structs. Prints both and the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "game/scenes/GameScenes.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "game/stores/swimStore.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/NumberText.h"

namespace {

using game::textFunc;

double stageNs = 0, flatNs = 0;

// The main stage with the largest field (swim level 12 gives 1,200 competitors), held at
// that level.
struct Stage {
  engine::HeadlessBackend backend;
  engine::Engine e{backend, std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()), 7};
  Stage() {
    e.log.echoErrors = false;
    game::RegisterGameScenes(e);
    e.LoadScene("main");
    textFunc::targetSwimLevel = 12;
    textFunc::currentSwimLevel = 12;
    e.Step();
    textFunc::currentSwimLevel = 11.99f;  // one easing step recomputes the targets
    for (int i = 0; i < 120; ++i) e.Step();
    game::swimStore::multipleier = 1;
    textFunc::feverGoal = 1 << 30;  // keep the level fixed: no fever
  }
};

void BM_MainStageFrame(benchmark::State& state) {
  game::ResetClassFields();
  Stage stage;
  for (auto _ : state) stage.e.Step();
  state.counters["competitors"] = textFunc::currentEnemyCount;
}
BENCHMARK(BM_MainStageFrame)->Unit(benchmark::kMicrosecond);

struct Swimmer {
  float x, y, personalSpeed, mySize;
  int sortingOrder;
};

void BM_FlatCompetitors(benchmark::State& state) {
  engine::Random rnd(7);
  const float W = 15, H = 20, dt = 1.0f / 60;
  float mySpeed = 4, myAutoSpeed = 0;
  std::vector<Swimmer> v(1200);
  for (auto& s : v) s = {rnd.Range(-W, W), rnd.Range(-H, H), rnd.Range(0.5f, 2.0f), rnd.Range(-0.1f, 0.99f), 0};
  int score = 395000000, points = 0, fever = 0;
  for (auto _ : state) {
    for (auto& s : v) {
      s.x += (s.personalSpeed - mySpeed - myAutoSpeed) * dt * (1 - s.mySize);
      if (s.x < -W) {
        s.x = W - 1;
        score -= 1;
        ++points;
        ++fever;
        s.personalSpeed = rnd.Range(0.5f, 2.0f);
        s.mySize = rnd.Range(-0.1f, 0.99f);
        s.y = rnd.Range(-H, H);
        s.sortingOrder = engine::RoundToInt(engine::Map(s.mySize, -0.1f, 0.6f, 9, 0));
      } else if (s.x > W) {
        s.x = 1 - W;
        score += 1;
        s.personalSpeed = rnd.Range(0.5f, 2.0f);
        s.mySize = rnd.Range(-0.1f, 0.99f);
        s.y = rnd.Range(-H, H);
        s.sortingOrder = engine::RoundToInt(engine::Map(s.mySize, -0.1f, 0.6f, 9, 0));
      }
    }
    mySpeed *= 0.965f * (1 - dt);
    if (mySpeed < 1) mySpeed = 4;
    benchmark::DoNotOptimize(v.data());
    benchmark::DoNotOptimize(score);
  }
  state.counters["competitors"] = static_cast<double>(v.size());
}
BENCHMARK(BM_FlatCompetitors)->Unit(benchmark::kMicrosecond);

// Prints the two per-frame times and their ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (auto& r : runs) {
      double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1);
      if (r.benchmark_name().find("MainStage") != std::string::npos) stageNs = ns;
      if (r.benchmark_name().find("Flat") != std::string::npos) flatNs = ns;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (stageNs > 0 && flatNs > 0)
      std::printf("main stage frame %.1f us, flat loop %.1f us, ratio %.1f\n", stageNs / 1e3, flatNs / 1e3, stageNs / flatNs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // `--frames N`: only N main-stage frames after the set-up, for a profiler (callgrind, perf).
  if (argc == 3 && std::string_view(argv[1]) == "--frames") {
    game::ResetClassFields();
    Stage stage;
    for (long i = std::atol(argv[2]); i > 0; --i) stage.e.Step();
    std::printf("%d competitors\n", textFunc::currentEnemyCount);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

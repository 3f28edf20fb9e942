// Baseline: one engine frame step over 1,200 simple components, against the same arithmetic
// in a flat loop over plain structs. Later work on the frame loop compares against these.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"

namespace {

class Drifter : public engine::Component {
  ENGINE_COMPONENT(Drifter)
 public:
  float speed = 1;
  void OnFrame() override {
    auto& o = object();
    o.Translate({(speed - 0.5f) * engine::Time().deltaTime, 0, 0});
    if (o.localPosition.x < -10) o.localPosition.x = 9;
  }
};
const engine::Description Drifter::description{kTypeName, {}};

void BM_EngineFrameStep(benchmark::State& state) {
  engine::HeadlessBackend backend;
  engine::Engine e(backend, std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
  e.log.echoErrors = false;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = e.scene().Create("drifter");
    o->AddComponent<Drifter>()->speed = 0.5f + (i % 7) * 0.1f;
  }
  e.Step();
  for (auto _ : state) e.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineFrameStep)->Arg(1200);

struct Plain {
  float x = 0, speed = 1;
};

void BM_FlatLoop(benchmark::State& state) {
  std::vector<Plain> v(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < v.size(); ++i) v[i].speed = 0.5f + (i % 7) * 0.1f;
  const float dt = 1.0f / 60;
  for (auto _ : state) {
    for (auto& p : v) {
      p.x += (p.speed - 0.5f) * dt;
      if (p.x < -10) p.x = 9;
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlatLoop)->Arg(1200);

}  // namespace

BENCHMARK_MAIN();

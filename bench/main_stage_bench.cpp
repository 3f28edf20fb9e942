// The main stage's frame step, headless, with the largest crowd (1,200 competitors), against a
// flat loop doing the competitors' arithmetic and their swim animation over plain structs,
// alternating round by round. Prints both and the ratio.
//
//   main_stage_bench [--rounds R] [--round-frames N]   (30 rounds of 200 frames)
//   main_stage_bench --frames N                          (only the main stage, for a profiler)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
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

// The competitors' per-frame work over plain structs: what enemy::Step (and Reset) computes for
// each competitor, then what Animator::StepLoopOnly does for each one's swim loop (4 frames at
// 8 a second, the sprite name copied when the frame changes). Nothing of the scene, the draw
// list or the HUD: the ratio is what all of that costs on top.
struct Swimmer {
  float x, y, z, sx, sy, sz, personalSpeed, mySize;
  int sortingOrder;
};
struct SwimLoop {
  float speed, time;
  int shown;
  std::string sprite;
};

class Flat {
 public:
  Flat() : rnd_(7), v_(1200), loops_(1200) {
    for (size_t i = 0; i < v_.size(); ++i) {
      Swimmer& s = v_[i];
      s.personalSpeed = rnd_.Range(0.5f, 2.0f);
      s.mySize = rnd_.Range(-0.1f, 0.99f);
      s.x = rnd_.Range(-W, W);
      s.y = rnd_.Range(-H, H);
      s.z = 0;
      Scale(s);
      s.sortingOrder = engine::RoundToInt(engine::Map(s.mySize, -0.1f, 0.6f, 9, -800)) + rnd_.Range(-30, 30);
      loops_[i] = {s.personalSpeed * rnd_.Range(0.8f, 1.2f), 0, 0, frames_[0]};
    }
  }
  void Frame() {
    for (Swimmer& s : v_) {
      s.x += (s.personalSpeed - mySpeed_ - myAutoSpeed_) * dt_ * (1 - s.mySize);
      if (s.x < -W) {
        s.x = W - 1;
        s.z = 0;
        score_ = engine::WrapSub(score_, engine::RoundToInt(multiplier_));
        points_ = engine::SatAdd(points_, 1);
        if (!onFever_) fever_ = engine::WrapAdd(fever_, 1);
        Reset(s);
      } else if (s.x > W) {
        s.x = 1 - W;
        s.z = 0;
        score_ = engine::WrapAdd(score_, 1);
        Reset(s);
      }
    }
    for (SwimLoop& a : loops_) {
      float step = dt_ * a.speed;
      if (!(step > 0 && step <= std::numeric_limits<float>::max())) continue;
      a.time += step;
      if (a.time >= kLength) a.time = a.time < 2 * kLength ? a.time - kLength : std::fmod(a.time, kLength);
      int idx = static_cast<int>(a.time * kFps);
      if (idx >= kFrames) idx %= kFrames;
      if (idx == a.shown) continue;
      a.shown = idx;
      a.sprite = frames_[static_cast<size_t>(idx)];
    }
    mySpeed_ *= 0.965f * (1 - dt_);
    if (mySpeed_ < 1) mySpeed_ = 4;
    benchmark::DoNotOptimize(v_.data());
    benchmark::DoNotOptimize(loops_.data());
    benchmark::DoNotOptimize(score_);
  }

 private:
  static constexpr float W = 15, H = 20, kFps = 8, kLength = 0.5f;
  static constexpr int kFrames = 4;
  void Scale(Swimmer& s) {
    float d = 1 - s.mySize;
    s.sx = d / 2;
    s.sy = d / 2;
    s.sz = d;
  }
  void Reset(Swimmer& s) {
    s.personalSpeed = rnd_.Range(0.5f, 2.0f);
    s.mySize = rnd_.Range(-0.1f, 0.99f);
    s.y = rnd_.Range(-H, H);
    Scale(s);
    s.sortingOrder = engine::RoundToInt(engine::Map(s.mySize, -0.1f, 0.6f, 9, 0));
  }
  engine::Random rnd_;
  std::vector<Swimmer> v_;
  std::vector<SwimLoop> loops_;
  std::vector<std::string> frames_{"enemy_swim_0", "enemy_swim_1", "enemy_swim_2", "enemy_swim_3"};
  float dt_ = 1.0f / 60, mySpeed_ = 4, myAutoSpeed_ = 0, multiplier_ = 1;
  bool onFever_ = false;
  int score_ = 395000000, points_ = 0, fever_ = 0;
};

// Microseconds per frame of n frames of f.
template <class F>
double PerFrameUs(int n, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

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
  // Rounds alternate: ROUNDS x (FRAMES main-stage frames, then FRAMES flat-loop frames), so
  // that both sides see the same machine load; medians over the rounds.
  int rounds = 30, frames = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::string_view(argv[i]) == "--round-frames") frames = std::max(1, std::atoi(argv[i + 1]));
  }
  game::ResetClassFields();
  Stage stage;
  Flat flat;
  PerFrameUs(frames, [&] { stage.e.Step(); });  // warm both
  PerFrameUs(frames, [&] { flat.Frame(); });
  std::vector<double> game, loop, ratio;
  for (int r = 0; r < rounds; ++r) {
    game.push_back(PerFrameUs(frames, [&] { stage.e.Step(); }));
    loop.push_back(PerFrameUs(frames, [&] { flat.Frame(); }));
    ratio.push_back(game.back() / loop.back());
  }
  std::printf("%d competitors, %d rounds of %d frames each side, alternating\n", textFunc::currentEnemyCount, rounds,
              frames);
  std::printf("main stage frame %.1f us, flat loop %.1f us (medians), ratio %.2f (median of the rounds' ratios %.2f)\n",
              Median(game), Median(loop), Median(game) / Median(loop), Median(ratio));
  return 0;
}
